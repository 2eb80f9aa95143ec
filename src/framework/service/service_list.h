#pragma once
// The framework's list of services, looked up by type. A ServiceComponent adds itself when the
// engine creates it and removes itself when it is destroyed, so a destroyed scene leaves the
// list empty. Process-wide; main thread only.
#include <cstddef>
#include <type_traits>
#include <vector>

namespace ruvo::framework {

class ServiceComponent;

class ServiceList {
 public:
  /// The first registered service whose dynamic type is T or derives from T; null when none.
  template <typename T>
  static T* Get() {
    for (ServiceComponent* s : Services()) {
      if (T* t = dynamic_cast<T*>(s)) return t;
    }
    return nullptr;
  }

  /// Adds `service` at the end of the list; a service already listed stays where it is.
  static void Register(ServiceComponent* service);
  /// Removes `service`; a service that is not listed is ignored.
  static void Unregister(ServiceComponent* service);
  /// True when `service` is listed.
  static bool Contains(const ServiceComponent* service);
  /// Every listed service, in the order registered.
  static const std::vector<ServiceComponent*>& Services();
  /// Number of listed services.
  static std::size_t Count();
};

}  // namespace ruvo::framework
