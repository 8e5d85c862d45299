#pragma once

#include "codes/smart_coding.h"
#include "widgets/host.h"

#include <QObject>

#include <optional>

class Ui_MainWindow;

namespace teskar {

/// The settings widgets: shows the stored choices, stores each change and keeps the values that the jobs start from.
class SettingsPanel final : public QObject {
    Q_OBJECT

public:
    SettingsPanel(Ui_MainWindow& ui, Host& host);

    const Settings& settings() const { return settings_; }
    /// Reports a failure itself. The settings follow the widgets even if they cannot be stored.
    void get_config_from_interface();

    /// The smart-coding account to store: the one loaded, until the goods page has told another.
    const SmartAccount& smart_account() const { return smart_account_; }
    /// Keeps the account for the next save, which it does not start.
    void take_smart_account(const SmartAccount& account) { smart_account_ = account; }

private:
    void get_config_from_database();
    void connect_widgets();
    void save();
    void is_keep_djsl_change();
    bool confirm_dropping_prices();
    void is_djhb_change();
    std::optional<int> ask_merge_digits();

    Ui_MainWindow& ui_;
    Host& host_;
    Settings settings_;
    SmartAccount smart_account_;
};

} // namespace teskar
