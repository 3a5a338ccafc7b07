#pragma once

namespace Corvane {

// Wires the host's top layer into the layers below it (calling it again
// changes nothing): the Lua host builds every new runtime with the host's
// bindings (BindHostTypes) and reads scripts from the asset manager's Lua
// cache, and the facade's "StartUp" runs StartUpCommand.
// Runners and test fixtures call it before the boot scene starts; the
// libraries below never reach up for either.
void InstallHost();

}  // namespace Corvane
