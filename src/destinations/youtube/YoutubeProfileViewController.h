#pragma once

#include <QPointer>
#include <QString>

#include "sharing/ProfileViewControllerBase.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace vesk {

class HyperlinkTextField;

// The YouTube button's setup pane: the button's name, the account's user name and what the
// clipboard gets (the link or the embed code). The logic is in the methods; the widget only binds
// to them. GUI thread.
class YoutubeProfileViewController : public ProfileViewControllerBase {
 public:
  // The clipboard pop-up's item tags.
  static constexpr int kTagLink = 30;
  static constexpr int kTagEmbed = 31;
  // The help link's redirect tag.
  static inline const QString kHelpRedirectTag = QStringLiteral("m_youtubeProfileSetup");

  YoutubeProfileViewController();
  ~YoutubeProfileViewController() override;

  const ProfileClass &profileClass() const override;
  QWidget *view() override;
  void updateViewWithProfile(const Profile::Ptr &profile, const ButtonModel &button) override;
  // Fills an empty button name; an empty user name is "Username is required".
  std::expected<void, QStringList> verify() override;
  // The default profile (password in the keyring) with the field's user name and the embed choice.
  Profile::Ptr resultProfile() override;

  QString userName() const;
  void setUserName(const QString &name);
  // kTagLink or kTagEmbed.
  int clipboardTag() const;
  void setClipboardTag(int tag);
  // Opens the pane's help page in the browser.
  void framixHyperlinkWasClicked();

 private:
  void buildView();

  QPointer<QWidget> mView;
  QLineEdit *mUserName = nullptr;
  QComboBox *mClipboardContents = nullptr;
  HyperlinkTextField *mHelpLink = nullptr;
};

}  // namespace vesk
