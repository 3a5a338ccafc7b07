/*
 * Registers four demo behaviours and their editable fields with the type registry, all under the
 * module name "Corvane.Demo". The player calls it while opening scenes, before the registry is
 * sealed and the first scene is loaded.
 */
#include "tools/corvane/demo/DemoTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "tools/corvane/demo/ContentUpdateDemo.h"
#include "tools/corvane/demo/FrameReporter.h"
#include "tools/corvane/demo/SortingReporter.h"
#include "tools/corvane/demo/Spinner.h"

namespace corvane {

void RegisterDemoTypes(engine::TypeRegistry& registry) {
  // The compiler checks the member pointers but not the strings beside them. Renaming a member
  // leaves the registered name as it was, so the two have to be kept in step by hand.
  registry.Class<Spinner>("Corvane.Demo", "Spinner")
      .Field<&Spinner::degreesPerSecond>("degreesPerSecond",
                                         {.doc = "Turn speed in degrees per second", .serialized = true})
      .Field<&Spinner::axis>("axis", {.doc = "Axis to turn about, in local space", .serialized = true});
  // An interval of 0 or less turns the periodic reports off. quitAfter is compared with the game
  // time, not with the time since the behaviour started. watch may stay unset, as the reporter
  // tests it before use.
  registry.Class<FrameReporter>("Corvane.Demo", "FrameReporter")
      .Field<&FrameReporter::interval>("interval", {.doc = "Seconds between reports", .serialized = true})
      .Field<&FrameReporter::quitAfter>("quitAfter",
                                        {.doc = "Quit after this many seconds; 0 runs on", .serialized = true})
      .Field<&FrameReporter::watch>("watch", {.doc = "Object whose rotation is reported", .serialized = true});
  registry.Class<SortingReporter>("Corvane.Demo", "SortingReporter")
      .Field<&SortingReporter::reportFrame>("reportFrame",
                                            {.doc = "Frame after which the sprites are printed", .serialized = true})
      .Field<&SortingReporter::quitAfterReport>("quitAfterReport",
                                                {.doc = "Quit once the sprites are printed", .serialized = true});
  // apiUrl is stored with its {Name} variables unexpanded; they are filled in when the demo runs.
  // quitWhenDone also applies when a step fails.
  registry.Class<ContentUpdateDemo>("Corvane.Demo", "ContentUpdateDemo")
      .Field<&ContentUpdateDemo::apiUrl>("apiUrl", {.doc = "Update server base; may hold {Name} variables", .serialized = true})
      .Field<&ContentUpdateDemo::label>("label", {.doc = "Label whose content is downloaded", .serialized = true})
      .Field<&ContentUpdateDemo::textAddress>("textAddress", {.doc = "Text asset loaded afterwards", .serialized = true})
      .Field<&ContentUpdateDemo::spriteAddress>("spriteAddress", {.doc = "Sprite loaded afterwards", .serialized = true})
      .Field<&ContentUpdateDemo::sceneAddress>("sceneAddress", {.doc = "Scene entered at the end", .serialized = true})
      .Field<&ContentUpdateDemo::quitWhenDone>("quitWhenDone", {.doc = "Quit once the scene is active", .serialized = true});
}

}  // namespace corvane
