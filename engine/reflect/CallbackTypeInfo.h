#pragma once

#include <string>
#include <vector>

#include "engine/reflect/ValueType.h"

namespace engine {

class ClassInfo;

// A delegate signature that belongs to a class (a sub-module of it on the
// script side), e.g. KaIsoNavMeshAgent.DestinationArrival.
class CallbackTypeInfo {
 public:
  const std::string& name() const noexcept { return name_; }
  const std::string& doc() const noexcept { return doc_; }
  const ClassInfo* owner() const noexcept { return owner_; }
  const std::vector<ValueType>& params() const noexcept { return params_; }
  const ValueType& result() const noexcept { return result_; }
  // Identifies the C++ signature (Callback<Sig>); shared by callback types of equal signature.
  const void* cppKey() const noexcept { return cppKey_; }
  std::string FullName() const;

 private:
  friend class ClassInfo;
  friend class TypeRegistry;
  std::string name_;
  std::string doc_;
  const ClassInfo* owner_ = nullptr;
  std::vector<ValueType> params_;
  ValueType result_;
  const void* cppKey_ = nullptr;
};

}  // namespace engine
