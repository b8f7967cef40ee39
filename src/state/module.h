// Where a module's state lives. Every module keeps its data in one struct of
// its own (`GazeModule`, `CalibrationModule`, ...), declared in its
// `<module>_module.h`; the one `Library` object (core/library.h) holds them
// all as members, in dependency order, from the load to the unload. A module
// reaches its own with `Module<GazeModule>()`; the accessors are defined
// next to the `Library` object, so that no module state is a static of its
// own and the order of creation and destruction is the member order.
#pragma once

namespace tiravo {

// The module state `M` of the loaded library.
template <class M>
M& Module();

}  // namespace tiravo
