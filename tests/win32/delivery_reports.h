// Collects what the runtime reports of each event it raises, and of each error that a
// procedure passed on to it, for as long as it lives.
#pragma once

#include <string>
#include <vector>

#include "formsrt/error_report.h"
#include "formsrt/event_binding.h"

namespace tavimore::testing {

struct ProcedureErrorReport {
  formsrt::ErrorNumber number;
  std::wstring text;
};

class DeliveryReports {
public:
  DeliveryReports() {
    formsrt::set_delivery_observer(
        [this](const formsrt::DeliveryReport &report) { reports_.push_back(report); });
    formsrt::set_procedure_error_reporter(
        [this](formsrt::ErrorNumber number, const std::wstring &text) {
          errors_.push_back({number, text});
        });
  }
  ~DeliveryReports() {
    formsrt::set_delivery_observer(nullptr);
    formsrt::set_procedure_error_reporter(nullptr);
  }
  DeliveryReports(const DeliveryReports &) = delete;
  DeliveryReports &operator=(const DeliveryReports &) = delete;

  const std::vector<formsrt::DeliveryReport> &all() const { return reports_; }
  const std::vector<ProcedureErrorReport> &errors() const { return errors_; }
  void clear() {
    reports_.clear();
    errors_.clear();
  }

private:
  std::vector<formsrt::DeliveryReport> reports_;
  std::vector<ProcedureErrorReport> errors_;
};

} // namespace tavimore::testing
