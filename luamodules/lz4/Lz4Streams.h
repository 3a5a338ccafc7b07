#pragma once

// Streaming compression with dependent blocks: compression streams (fast and
// HC) keep their recent input in a ring buffer; a decompression stream keeps
// the last 64 KB it produced. Blocks must be decoded in the order they were
// compressed.

struct lua_State;

namespace corvane::luamod {

// Creates the stream metatables and sets new_compression_stream,
// new_compression_stream_hc and new_decompression_stream into the table at
// `moduleIndex`. The workspace userdata at `workspaceIndex` becomes an upvalue.
void RegisterLz4Streams(lua_State* L, int moduleIndex, int workspaceIndex);

}  // namespace corvane::luamod
