/*
 * Gathers what a call writes into a vector of Values, one element per top-level write, so position
 * in the vector is position in the results. Lists and maps are collected by a nested writer and
 * arrive as one element. An error is recorded beside the values and does not stop later writes, so
 * callers check failed() before using them.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/Value.h"

namespace engine {

// Collects the results of a call as Values, and the first error reported.
class ValueResultWriter final : public ResultWriter {
 public:
  // A default Value still takes a slot, so the results after a nil keep their positions.
  void WriteNil() override { values_.emplace_back(); }
  void WriteBool(bool value) override { values_.emplace_back(value); }
  void WriteInt32(std::int32_t value) override { values_.emplace_back(value); }
  void WriteInt64(std::int64_t value) override { values_.emplace_back(value); }
  void WriteFloat(float value) override { values_.emplace_back(value); }
  void WriteDouble(double value) override { values_.emplace_back(value); }
  void WriteString(std::string_view value) override { values_.emplace_back(value); }
  void WriteBytes(std::span<const std::uint8_t> value) override { values_.emplace_back(value); }
  void WriteObject(Object* object) override { values_.emplace_back(object); }
  void WriteEnum(const void* enumKey, std::int32_t value) override {
    values_.push_back(Value::Enum(enumKey, value));
  }
  void WriteMath(ValueKind kind, const void* value) override {
    values_.push_back(Value::FromMath(kind, value));
  }
  void WriteList(const ValueType& elementType, std::size_t count,
                 FunctionRef<void(ResultWriter& items)> items) override;
  void WriteMap(const ValueType& mapType, std::size_t count,
                FunctionRef<void(ResultWriter& entries)> entries) override;
  void WriteCallback(ScriptCallable* callable) override {
    // The Ref lets the stored Value hold on to the callable after this call returns.
    values_.push_back(Value::Callback(Ref<ScriptCallable>(callable)));
  }
  void WriteValue(const Value& value) override { values_.push_back(value); }
  void Error(std::string_view message) override {
    // Copies the text, since the view may not outlive the call.
    if (!failed_) error_.assign(message);
    failed_ = true;
  }

  const std::vector<Value>& values() const noexcept { return values_; }
  std::vector<Value>& values() noexcept { return values_; }
  // The first result, or nil.
  const Value& first() const noexcept;
  bool failed() const noexcept override { return failed_; }
  const std::string& error() const noexcept { return error_; }
  // Resets failed_ too; otherwise the next Error would be taken for a later one and its message
  // dropped.
  void Clear() {
    values_.clear();
    error_.clear();
    failed_ = false;
  }

 private:
  std::vector<Value> values_;
  std::string error_;
  // Separate from error_ so that an error with an empty message still counts as a failure.
  bool failed_ = false;
};

}  // namespace engine
