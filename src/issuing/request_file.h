#pragma once

#include "code_lists/xml_element.h"

#include <array>

namespace teskar {

/// The fields of a request's head and of its goods lines, in the order in which the PDF service expects them.
inline constexpr std::array head_fields{"FPQQLSH",  "KPLX",       "BMB_BBH", "XSF_NSRSBH", "XSF_MC",   "XSF_DZDH",
                                        "XSF_YHZH", "GMF_NSRSBH", "GMF_MC",  "GMF_DZDH",   "GMF_YHZH", "KPR",
                                        "SKR",      "FHR",        "YFP_DM",  "YFP_HM",     "JSHJ",     "HJJE",
                                        "HJSE",     "HSBZ",       "BZ"};
inline constexpr std::array goods_fields{"FPHXZ", "SPBM", "ZXBM", "YHZCBS", "LSLBS", "ZZSTSGL", "XMMC", "GGXH",
                                         "DW",    "XMSL", "XMDJ", "XMJE",   "SL",    "SE",      "KCE"};

/// A request read back after the invoicing software has taken it. The values are as written, except that the tax
/// numbers are in capitals and a goods name has lost its leading "*category*".
struct IssuedRequest {
    std::vector<XmlField> invoice_head_list;
    std::vector<std::vector<XmlField>> invoice_goods_row_list;

    /// The value of one of the `head_fields`.
    const XmlField& head(std::string_view field) const;
};

/// Nothing if the file is missing, damaged or no request, lacks a tax number or a goods name, or has no goods line or
/// more than 100.
std::optional<IssuedRequest> parse_invoice_xml_file(const QString& xml_file);

} // namespace teskar
