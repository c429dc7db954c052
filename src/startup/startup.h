// The program's entry sequence and shut-down.
#pragma once

#include "program/program.h"

namespace kivo {

// Runs start-up, the document view and shut-down; returns the exit code (or does not return
// when the run ends early through the Runtime).
int RunProgram(Program& p);

// Start-up steps 1-7: the shared state and the fixed screen texts.
void InitializeProgram(Program& p);

}  // namespace kivo
