#pragma once

#include "storage/config.h"

class Ui_MainWindow;

namespace teskar {

struct SmartAccount;

/// The choices that the settings widgets show, with the smart-coding account that the goods page holds.
/// Throws Error if a caption or item is not one that the program sets.
Config read_config(const Ui_MainWindow& ui, const SmartAccount& smart_account);

/// Puts the choices into the widgets of a new form; the smart-coding account is left to the goods page.
void show_config(Ui_MainWindow& ui, const Config& config);

/// The merge digits have no field of their own: they end the caption of the merge switch.
void show_merge_digits(Ui_MainWindow& ui, int hbsw);

} // namespace teskar
