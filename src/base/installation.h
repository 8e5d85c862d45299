#pragma once

#include "base/program_folder.h"

#include <QString>

namespace teskar {

/// What belongs to an installation and appears on no settings tab. The initial values are the defaults.
/// A service whose address is empty is not called.
struct Installation {
    // [support]
    QString my_soft_qq;
    QString second_account;
    QString site;
    QString chat_link_prefix;
    QString chat_link_suffix;

    // [secrets]
    QString cipher_key; ///< made once, at the first start
    QString fingerprint_text = "teskarfapiaosum";
    QString password_suffix = "fetch_bill_notes_1987";

    // [services]
    QString pdf_url;
    QString cloud_url;
    QString smart_coding_url;
    QString token_url;
};

/// Reads `组件/installation.ini`. Whatever the file lacks is first written there with its default, in a file that only
/// its owner can read. Throws Error if the file cannot be read or written.
Installation load_installation(const ProgramFolder& folder);

} // namespace teskar
