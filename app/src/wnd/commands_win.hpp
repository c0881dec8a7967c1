#pragma once
// Running the application commands on the UI thread.
#include "model/app_state.hpp"
#include "prefs/store.hpp"
#include "wnd/commands.hpp"

namespace zm {

// Carries the command out. Called with the state free: commands show
// message boxes and dialogs, and borrow the state only around what they
// read and change. Preferences are written to `store`.
//
// Done here: Open Folder, Set Folder, Settings, About, Quit and the commands
// that only change a preference. Toggle Autostart, Language, Reset, Copy
// Colour and Delete Colour do nothing yet: they come with the settings
// window and the colour list.
void run_command(const StateHandle& state, const Command& command, PrefStore& store);

// The same with the registry as the store.
void run_command(const StateHandle& state, const Command& command);

}  // namespace zm
