// The crash event of the trace: which racer ran into which cell.
#pragma once

#include "machine/machine.hpp"

namespace plix {

// Written when a crash is found, before anything the round outcome does.
inline void traceCrash(Machine& machine, int racer, int column, int row) {
    machine.trace({.kind = TraceKind::Crash, .racer = racer, .column = column, .row = row});
}

}  // namespace plix
