#pragma once

namespace engine {

class ArgReader;
class Object;
class ResultWriter;

// Type-erased entry points generated from member pointers and functions by
// ClassBuilder. `self` is ignored by static members. A thunk returns false
// after reporting the failure through out.Error().
using Thunk = bool (*)(Object* self, ArgReader& in, ResultWriter& out);
using GetterThunk = bool (*)(Object* self, ResultWriter& out);

}  // namespace engine
