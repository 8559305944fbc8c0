// The display choices of one ready scope: theme, motion, sell layout and language, each a notifier
// whose start value comes from the vault and whose every change is stored back through a persister
// (the four persisters write through `HostVault`). Without a vault (before the boot) the choices
// start from light, full and standard and the persisters do nothing.
//
// LocaleNotifier.set, in this order: the core's set_locale; the locale persister; the state read
// anew from the core (locale, is_rtl); the locale generation raised by one, so that everything
// that shows the core's texts reads them again, even when the code did not change.
//
// GUI thread only; every change is synchronous.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "core_bridge/core_bridge.h"
#include "frame/host_vault.h"
#include "frame/providers.h"

namespace velto::ui::frame {

// The actions that store a choice; empty ones do nothing.
struct ChoicePersisters {
  std::function<void(ThemeChoice)> theme;
  std::function<void(MotionChoice)> motion;
  std::function<void(SellLayout)> sell_layout;
  std::function<void(const QString&)> locale;
};
// The persisters that write through `vault` (none for a null vault).
ChoicePersisters vault_persisters(const std::shared_ptr<HostVault>& vault);

class ThemeChoiceNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The staff's theme: "light", "dark" or "system"; from the vault at start, light without one.
  Q_PROPERTY(QString choice READ name NOTIFY changed)
 public:
  ThemeChoiceNotifier(ThemeChoice start, std::function<void(ThemeChoice)> persister, QObject* parent = nullptr)
      : QObject(parent), choice_(start), persister_(std::move(persister)) {}
  ThemeChoice choice() const { return choice_; }
  QString name() const { return ui::theme_choice_name(choice_); }
  // Sets the choice, then stores it.
  void set(ThemeChoice choice);
  Q_INVOKABLE void set(const QString& name) { set(ui::parse_theme_choice(name)); }

 signals:
  void changed();

 private:
  ThemeChoice choice_;
  std::function<void(ThemeChoice)> persister_;
};

class MotionChoiceNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The staff's motion: "full", "reduced" or "system"; from the vault at start, full without one.
  Q_PROPERTY(QString choice READ name NOTIFY changed)
 public:
  MotionChoiceNotifier(MotionChoice start, std::function<void(MotionChoice)> persister, QObject* parent = nullptr)
      : QObject(parent), choice_(start), persister_(std::move(persister)) {}
  MotionChoice choice() const { return choice_; }
  QString name() const { return ui::motion_choice_name(choice_); }
  void set(MotionChoice choice);
  Q_INVOKABLE void set(const QString& name) { set(ui::parse_motion_choice(name)); }

 signals:
  void changed();

 private:
  MotionChoice choice_;
  std::function<void(MotionChoice)> persister_;
};

class SellLayoutNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The order screen's sell layout: "standard" or "fast"; from the vault at start, standard without one.
  Q_PROPERTY(QString layout READ name NOTIFY changed)
 public:
  SellLayoutNotifier(SellLayout start, std::function<void(SellLayout)> persister, QObject* parent = nullptr)
      : QObject(parent), layout_(start), persister_(std::move(persister)) {}
  SellLayout layout() const { return layout_; }
  QString name() const { return sell_layout_name(layout_); }
  void set(SellLayout layout);
  Q_INVOKABLE void set(const QString& name) { set(parse_sell_layout(name)); }

 signals:
  void changed();

 private:
  SellLayout layout_;
  std::function<void(SellLayout)> persister_;
};

// Raised by one at every language change (0 at first).
class LocaleGeneration : public TickNotifier {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
 public:
  using TickNotifier::TickNotifier;
};

// The core's language: its code and whether it reads right to left.
class LocaleNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The core's language code ("en", "ar", …), read again after every change; "" if never read.
  Q_PROPERTY(QString locale READ locale NOTIFY changed)
  // True while the core's language reads right to left (Arabic).
  Q_PROPERTY(bool isRtl READ is_rtl NOTIFY changed)
  // Raised by one at every language change, so what shows the core's texts reads them again.
  Q_PROPERTY(velto::ui::frame::LocaleGeneration* generation READ generation CONSTANT)
 public:
  // Reads the core's language at once.
  LocaleNotifier(core_bridge::CoreHandle core, std::function<void(const QString&)> persister, QObject* parent = nullptr);
  QString locale() const { return locale_; }
  bool is_rtl() const { return is_rtl_; }
  LocaleGeneration* generation() { return &generation_; }
  Q_INVOKABLE void set(const QString& code);

 signals:
  void changed();

 private:
  void read_from_core();

  core_bridge::CoreHandle core_;
  std::function<void(const QString&)> persister_;
  QString locale_;
  bool is_rtl_ = false;
  LocaleGeneration generation_;
};

// The four choices of one ready scope over the boot's core and vault. The kit's `Theme` and
// `Motion` follow its theme and motion, and `VeltoLocale` the core's language: each takes the start
// value when it is made (a device reset's new scope sets them again from the vault and the core)
// and every change after.
class DisplayChoices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The scope's theme choice; the same notifier for the scope's life.
  Q_PROPERTY(velto::ui::frame::ThemeChoiceNotifier* theme READ theme CONSTANT)
  // The scope's motion choice; the same notifier for the scope's life.
  Q_PROPERTY(velto::ui::frame::MotionChoiceNotifier* motion READ motion CONSTANT)
  // The scope's sell layout choice; the same notifier for the scope's life.
  Q_PROPERTY(velto::ui::frame::SellLayoutNotifier* sellLayout READ sell_layout CONSTANT)
  // The scope's language; the same notifier for the scope's life.
  Q_PROPERTY(velto::ui::frame::LocaleNotifier* locale READ locale CONSTANT)
 public:
  DisplayChoices(core_bridge::CoreHandle core, const std::shared_ptr<HostVault>& vault, QObject* parent = nullptr);
  ThemeChoiceNotifier* theme() { return &theme_; }
  MotionChoiceNotifier* motion() { return &motion_; }
  SellLayoutNotifier* sell_layout() { return &sell_layout_; }
  LocaleNotifier* locale() { return &locale_; }

 private:
  ChoicePersisters persisters_;
  ThemeChoiceNotifier theme_;
  MotionChoiceNotifier motion_;
  SellLayoutNotifier sell_layout_;
  LocaleNotifier locale_;
};

}  // namespace velto::ui::frame
