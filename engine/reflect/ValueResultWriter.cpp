/*
 * Builds list results by letting a nested writer collect the items, then storing its values as one
 * Value.
 */
#include "engine/reflect/ValueResultWriter.h"

namespace engine {

void ValueResultWriter::WriteList(const ValueType&, std::size_t count,
                                  FunctionRef<void(ResultWriter& items)> items) {
  ValueResultWriter nested;
  nested.values_.reserve(count);
  items(nested);
  // Passes a failure inside the list outward; the items written so far are still appended as the
  // list.
  if (nested.failed_) Error(nested.error_);
  values_.emplace_back(std::move(nested.values_));
}

const Value& ValueResultWriter::first() const noexcept {
  // Shared by all writers, so the returned reference stays valid when there are no results.
  static const Value nil;
  return values_.empty() ? nil : values_.front();
}

}  // namespace engine
