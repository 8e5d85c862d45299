#pragma once

#include "base/program_folder.h"

#include <QString>

namespace teskar {

inline constexpr auto browser_identification =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/94.0.4606.71 Safari/537.36";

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
    QString smart_coding_user_agent = browser_identification;
    QString token_user_agent = browser_identification;
    QString pdf_user_agent = browser_identification;
    QString cloud_user_agent = browser_identification;
    QString cloud_brand_list = R"(";Not A Brand";v="99", "Chromium";v="94")";

    // [mail]: a sender address that holds a marker gets that provider's server.
    QString first_mail_marker = "@163.com";
    QString first_smtp_server = "smtp.163.com";
    QString second_mail_marker = "@qq.com";
    QString second_smtp_server = "smtp.qq.com";
};

/// Reads `组件/installation.ini`. Whatever the file lacks is first written there with its default, in a file that only
/// its owner can read. Throws Error if the file cannot be read or written.
Installation load_installation(const ProgramFolder& folder);

} // namespace teskar
