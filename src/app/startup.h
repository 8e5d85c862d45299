#pragma once

#include "base/program_folder.h"

#include <optional>

// The steps of start-up, in their order. Those that can fail throw Error.
namespace teskar {

/// Enters the program folder and, while no paper invoice has been generated there, offers a desktop launcher.
void prepare_folder(const ProgramFolder& folder, const QString& executable);

/// Gives the application its style, type size and locale, and Qt's own texts in Chinese. A missing translation is no
/// failure.
void dress_application(const ProgramFolder& folder);

/// Creates the database if there is none, or if its file is empty, and brings an older one up to date.
void prepare_database(const ProgramFolder& folder);

/// Opens the application's default connection, which the table models use. Returns the driver's text if it fails.
std::optional<QString> open_default_connection(const ProgramFolder& folder);

} // namespace teskar
