/*
 * Holds raw pointers in one static vector, in registration order; services are never deleted here,
 * so each must be unregistered before it dies.
 */
#include "framework/service/service_list.h"

#include <algorithm>

namespace ruvo::framework {
namespace {

// Built on the first call, so registering works even before other static objects are initialised.
std::vector<ServiceComponent*>& List() {
  static std::vector<ServiceComponent*> list;
  return list;
}

}  // namespace

void ServiceList::Register(ServiceComponent* service) {
  if (service == nullptr) return;
  auto& list = List();
  if (std::find(list.begin(), list.end(), service) == list.end()) list.push_back(service);
}

void ServiceList::Unregister(ServiceComponent* service) { std::erase(List(), service); }

bool ServiceList::Contains(const ServiceComponent* service) {
  const auto& list = List();
  return std::find(list.begin(), list.end(), service) != list.end();
}

const std::vector<ServiceComponent*>& ServiceList::Services() { return List(); }

std::size_t ServiceList::Count() { return List().size(); }

}  // namespace ruvo::framework
