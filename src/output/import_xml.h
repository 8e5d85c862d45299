#pragma once

#include "base/program_folder.h"
#include "output/documents.h"
#include "storage/settings.h"

// What the paper and the electronic import file have in common.
namespace teskar {

/// What all import files of one run share.
struct XmlRun {
    Settings settings;
    QString djh_time;            ///< the generation stamp
    bool buyer_is_payee = false; ///< on a purchase invoice it is the other party who is paid

    const QString& payee(const MainRow& head) const { return buyer_is_payee ? head.gfmc : settings.skr; }
};

/// A run at the time `now`. Purchase invoices name the buyer as the payee unless the program folder holds the marker
/// file 关闭收购票收款人.txt.
XmlRun start_xml_run(const ProgramFolder& folder, const Settings& settings, const QDateTime& now);

struct ImportFile {
    QString name; ///< without a folder
    QByteArray bytes;
};

/// The serial, a hyphen and the buyer's name.
QString import_file_name(const QString& serial, const QString& gfmc);

/// Two decimals, rounded half to even. A zero has no sign.
QString cents_text(const Decimal& amount);

/// A whole quantity without decimals, any other with all that it has.
QString quantity_text(const Decimal& quantity);

/// 含税标志: "2" for a levy on the difference (差额征税), "1" for the reduced levy (减按征收), else "0".
QString levy_flag(DocumentLines document);

/// 税率说明: "3" if some line has the rate 0.03, else empty.
QString three_percent_flag(DocumentLines document);

} // namespace teskar
