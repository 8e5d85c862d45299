#pragma once

#include <QString>

namespace teskar {

/// The user manual as rich text. Its support section names those of the three contacts that are not empty.
QString help_page(const QString& qq, const QString& second_account, const QString& site);

/// The operating advice of the about tab, as rich text.
QString advice_page();

/// The usage agreement, as rich text.
QString agreement_page();

} // namespace teskar
