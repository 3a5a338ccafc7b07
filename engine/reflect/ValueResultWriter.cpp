/*
 * Builds container results by handing the callback a fresh nested writer, then folding what it
 * collected into a single Value of this writer. Nesting to further depths works the same way,
 * since the nested writer gets the same calls.
 */
#include "engine/reflect/ValueResultWriter.h"

namespace engine {

void ValueResultWriter::WriteList(const ValueType&, std::size_t count,
                                  FunctionRef<void(ResultWriter& items)> items) {
  ValueResultWriter nested;
  nested.values_.reserve(count);
  items(nested);
  if (nested.failed_) Error(nested.error_);
  values_.emplace_back(std::move(nested.values_));
}

void ValueResultWriter::WriteMap(const ValueType&, std::size_t count,
                                 FunctionRef<void(ResultWriter& entries)> entries) {
  ValueResultWriter nested;
  nested.values_.reserve(2 * count);
  entries(nested);
  if (nested.failed_) Error(nested.error_);
  Value::Map map;
  map.Reserve(count);
  // The nested writer holds key, value, key, value; the i + 1 bound leaves out a last key with no
  // value.
  for (std::size_t i = 0; i + 1 < nested.values_.size(); i += 2) {
    map.Set(std::move(nested.values_[i]), std::move(nested.values_[i + 1]));
  }
  values_.emplace_back(std::move(map));
}

const Value& ValueResultWriter::first() const noexcept {
  static const Value nil;
  return values_.empty() ? nil : values_.front();
}

}  // namespace engine
