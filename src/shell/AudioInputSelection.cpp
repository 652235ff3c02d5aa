#include "shell/AudioInputSelection.h"

#include <QDialog>
#include <QVBoxLayout>

#include "core/DefaultsKeys.h"
#include "core/Localization.h"
#include "platform/UserDefaults.h"

namespace vesk {

std::optional<QString> AudioInputSelection::run(UserDefaults &defaults, QWidget *parent,
                                                AudioDeviceServices services) {
  QDialog window(parent);
  window.setObjectName(QStringLiteral("AudioDeviceList"));
  window.setWindowTitle(localizedString("Audio Input Selection", "Vesk"));
  window.setWindowModality(Qt::ApplicationModal);
  const QString stored = defaults.stringForKey(QString::fromLatin1(OvlUDAudioDeviceID));
  AudioDeviceListController chooser(
      stored.isEmpty() ? std::nullopt : std::optional<QString>(stored),
      AudioDeviceListController::Style::List, defaults, std::move(services));
  AudioInputSelection selection(defaults, &window);
  chooser.setDelegate(&selection);
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chooser.view());
  window.exec();
  // The window, made first, outlives the chooser and deletes the view it holds.
  chooser.invalidate();
  return selection.mStored;
}

void AudioInputSelection::audioDeviceSelected(const std::optional<QString> &uniqueID) {
  if (uniqueID && !uniqueID->isEmpty()) {
    mDefaults.setString(*uniqueID, QString::fromLatin1(OvlUDAudioDeviceID));
    mDefaults.synchronize();  // a choice the user made is on disk at once, as the hot key is
    mStored = uniqueID;
  }
  if (auto *dialog = qobject_cast<QDialog *>(mWindow)) {
    dialog->done(uniqueID ? QDialog::Accepted : QDialog::Rejected);
  }
}

}  // namespace vesk
