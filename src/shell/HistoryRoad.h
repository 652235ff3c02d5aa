#pragma once

#include <QStringList>

#include "history/BinProtocol.h"

namespace vesk {

class EditorHost;
class LauncherLink;
class ShareRoad;
struct RoadServices;

// The history road: history captures reopened in an editor or shared again, deletes at the
// destinations and the removal of deleted captures from the history, under the update gate.
// Answers the history (BinProtocol). GUI thread.
class HistoryRoad : public BinProtocol {
 public:
  // Whether a capture removed at its destination is also removed from the history.
  enum class DeletedAtDestination { No, Yes };

  HistoryRoad(RoadServices &services, EditorHost &editors, ShareRoad &share,
              LauncherLink &launcher);

  // BinProtocol.
  void openBinImageInEditor(const CaptureInfo::Ptr &capture) override;
  void openBinVideoInEditor(const CaptureInfo::Ptr &capture) override;
  void shareFromBin(const CaptureInfo::Ptr &capture) override;
  void deleteSharedItems(const QList<BinItem::Ptr> &items) override;
  bool holdsCopyOnline(const CaptureInfo::Ptr &capture) override;
  QRectF animationDestFrameNearSun() override;

  // A delete at the destination ended (Yes), or the user chose to remove a capture whose delete
  // failed (No): the capture leaves the history, unless an overdue update holds that back.
  void removeDeletedCapture(const CaptureInfo::Ptr &capture, DeletedAtDestination deleted);
  // Captures an earlier run left unshared (images whose editor was open, recordings unfinished or
  // unseen) joined the history at this start: a toast says so, once, naming images and recordings.
  void capturesOfAnEarlierRunAdded(const QStringList &mediaPaths);

 private:
  RoadServices &mServices;
  EditorHost &mEditors;
  ShareRoad &mShare;
  LauncherLink &mLauncher;
};

}  // namespace vesk
