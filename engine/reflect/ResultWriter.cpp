/*
 * Replays a dynamic Value into the sink by switching on its kind and calling the matching typed
 * write. Lists and maps recurse through the nested writer the sink passes back. The results of Get
 * are dereferenced unchecked, so each case must ask for the type its kind stores.
 */
#include "engine/reflect/ResultWriter.h"

#include "engine/reflect/Value.h"

namespace engine {

void ResultWriter::WriteValue(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Nil: WriteNil(); return;
    case ValueKind::Bool: WriteBool(*value.Get<bool>()); return;
    case ValueKind::Int32: WriteInt32(*value.Get<std::int32_t>()); return;
    case ValueKind::Int64: WriteInt64(*value.Get<std::int64_t>()); return;
    case ValueKind::Float: WriteFloat(*value.Get<float>()); return;
    case ValueKind::Double: WriteDouble(*value.Get<double>()); return;
    case ValueKind::String: WriteString(*value.Get<std::string>()); return;
    case ValueKind::Bytes: WriteBytes(*value.Get<Value::Bytes>()); return;
    case ValueKind::Object: WriteObject(value.AsObject()); return;
    case ValueKind::Enum: {
      const EnumValue& e = *value.Get<EnumValue>();
      WriteEnum(e.enumKey, e.value);
      return;
    }
    case ValueKind::List: {
      const Value::List& list = *value.Get<Value::List>();
      // Declared as Variant because each item carries its own kind, which WriteValue dispatches on
      // again.
      WriteList(ValueType::Of(ValueKind::Variant), list.size(), [&list](ResultWriter& items) {
        for (const Value& item : list) items.WriteValue(item);
      });
      return;
    }
    case ValueKind::Map: {
      const Value::Map& map = *value.Get<Value::Map>();
      const ValueType variant = ValueType::Of(ValueKind::Variant);
      WriteMap(ValueType::MapOf(ValueKind::Variant, variant), map.size(), [&map](ResultWriter& entries) {
        // Keys and values pair up by index; a map of 2 entries makes 4 writes, key first.
        for (std::size_t i = 0; i < map.size(); ++i) {
          entries.WriteValue(map.keys()[i]);
          entries.WriteValue(map.values()[i]);
        }
      });
      return;
    }
    case ValueKind::Callback: WriteCallback(value.Get<Ref<ScriptCallable>>()->get()); return;
    case ValueKind::Variant: WriteNil(); return;
    // Kinds without a case above land here and are treated as math types.
    default: WriteMath(value.kind(), value.MathData()); return;
  }
}

}  // namespace engine
