#pragma once
// The download service (the registry's Game.Download). The transfers themselves run on the
// workers of whoever asks for them (the resource update); they report what they receive to
// this service's meter, which tells the current download speed for progress texts.
#include <memory>

#include "framework/download/download_meter.h"
#include "framework/service/service_component.h"

namespace ruvo::framework {

class DownloadComponent : public ServiceComponent {
 public:
  /// Bytes per second received lately by every download together.
  float CurrentSpeed() const { return meter_->Speed(); }
  /// The meter transfers report to; shared, so a transfer may outlive the service.
  const std::shared_ptr<DownloadMeter>& Meter() const { return meter_; }

 private:
  std::shared_ptr<DownloadMeter> meter_ = std::make_shared<DownloadMeter>();
};

}  // namespace ruvo::framework
