// Collects what the runtime reports of each event it raises, for as long as it lives.
#pragma once

#include <vector>

#include "formsrt/event_binding.h"

namespace tavimore::testing {

class DeliveryReports {
public:
  DeliveryReports() {
    formsrt::set_delivery_observer(
        [this](const formsrt::DeliveryReport &report) { reports_.push_back(report); });
  }
  ~DeliveryReports() { formsrt::set_delivery_observer(nullptr); }
  DeliveryReports(const DeliveryReports &) = delete;
  DeliveryReports &operator=(const DeliveryReports &) = delete;

  const std::vector<formsrt::DeliveryReport> &all() const { return reports_; }
  void clear() { reports_.clear(); }

private:
  std::vector<formsrt::DeliveryReport> reports_;
};

} // namespace tavimore::testing
