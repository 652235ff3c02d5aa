#pragma once

#include "core/UndoManaging.h"
#include "editors/canvas/ImageEditorViewDelegate.h"
#include "editors/controller/ToolPalette.h"
#include "editors/frame/ClippingEditorController.h"
#include "editors/graphics/GraphicOptions.h"
#include "widgets/ToolPaletteWindow.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QVariantAnimation>
#include <memory>
#include <optional>

namespace vesk {

class HVNEditorGraphicText;
class ImageEditorModel;
class ImageEditorView;

// One image editor: the editor frame with the canvas over a new model, the tool palette sliding out
// of the window's left edge, the tool options handed to new graphics, the remembered tool colours,
// the text being edited in place with the shared font selector beside it, saving the flattened
// canvas as PNG, and the hand-over to Framix.
//
// Its undo manager is the model's; while a text is edited, Undo first takes back that edit's typing.
// GUI thread only.
class ImageEditorController final : public ClippingEditorController,
                                    public ImageEditorViewDelegate,
                                    public UndoManaging {
  Q_OBJECT
 public:
  // A new capture, shown where it was captured (`origin`, y-up global coordinates). `image`, when
  // given, is the capture's file as decoded: the editor opens on it rather than reading the file.
  static std::unique_ptr<ImageEditorController> initWithCapture(const CaptureInfo::Ptr &capture,
                                                                QPointF origin,
                                                                ClippingEditorDelegate *delegate,
                                                                const QImage &image = {});
  // A capture reopened from the history.
  static std::unique_ptr<ImageEditorController> initWithCaptureFromBin(const CaptureInfo::Ptr &capture,
                                                                       ClippingEditorDelegate *delegate);
  ~ImageEditorController() override;

  ImageEditorModel &model() const { return *mModel; }
  ImageEditorView *canvas() const { return mImageEditorView; }
  ToolPalette *toolPalette() const { return mPalette; }
  ToolPaletteWindow *toolPaletteWindow() const { return mToolPalette; }
  // The palette has slid out and is attached: it and the share row move with the window.
  bool sideWindowsAttached() const { return mFollowedWindowPosition.has_value(); }

  EditorTool toolType() const { return mToolType; }
  // The options a new graphic takes: the well's colour, the line width and the shadow.
  GraphicOptions options();
  QColor currentColor() const;
  int lineWidth() const { return mLineWidth; }

  // Tool actions.
  void changeToTool(EditorTool tool);
  void changeStrokeColor(const QColor &color);
  void changeWidth(int width);
  // Saves the flattened capture and hands it to Framix; closes the editor when Framix took it.
  void framixButtonClicked();
  // A history capture that was changed is saved to a new temporary file, never over the history's.
  void handleModifiedBinFile();

  // ClippingEditorController
  QWidget *editorView() const override;
  QString fileType() const override { return QStringLiteral("png"); }
  unsigned kindsEditorSupports() const override;
  double minContentHeight() const override;
  // The tool palette slides out left of the window.
  double leftPanelWidth() const override;
  BorderlessWindow *leftPanelWindow() const override;
  bool dirty() const override;
  void close() override;
  std::expected<void, EditorError> saveToPath(const QString &path) override;
  // The flattened canvas.
  QImage image();

  // ImageEditorViewDelegate
  HVNEditorGraphicText *editedGraphic() const override { return mEditedGraphic.get(); }
  void setEditedGraphic(const HVNEditorGraphic::Ptr &graphic) override;
  void editGraphicInPlace(const HVNEditorGraphic::Ptr &graphic) override;
  std::unique_ptr<CanvasMouseTracking> createGraphicFromCurrentTool(QPointF point) override;
  void updatePropertiesToMatchObject(const HVNEditorGraphic &graphic) override;
  void textEditingStarted(HVNEditorGraphicText &text) override;
  void textLeftModelWhileEditing(HVNEditorGraphicText &text) override;

  // UndoManaging: the text edit's own typing first, then the model's steps.
  bool canUndo() const override;
  void undo() override;
  bool canRedo() const override;
  void redo() override;

  // The end of a creating drag (the canvas's tracking calls it).
  void finishCreation(const HVNEditorGraphic::Ptr &graphic);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // A text being typed ends (and stays): Escape cancels the editor only after that.
  bool endEditForEscape() override;
  void setUpSubWindows() override;
  void sizeContentsWithFile(const QString &path, QSizeF size, double scale) override;

 private:
  class CreationTracking;

  ImageEditorController(const CaptureInfo::Ptr &capture, CaptureSource source, QPointF origin,
                        ClippingEditorDelegate *delegate);
  void commonSetUp();
  void editText(const std::shared_ptr<HVNEditorGraphicText> &text, bool startEditing);
  void updateUndoRedoButtons();
  void showFontSelectorForEditedText();
  void windowActivationChanged(bool active);
  void followWindowMoves();
  QString colorSettingForTool(EditorTool tool) const;

  std::unique_ptr<ImageEditorModel> mModel;
  QPointer<ImageEditorView> mImageEditorView;
  QPointer<ToolPaletteWindow> mToolPalette;
  QPointer<ToolPalette> mPalette;
  std::shared_ptr<HVNEditorGraphicText> mEditedGraphic;
  EditorTool mToolType = EditorTool::Arrow;
  GraphicOptions mOptions;
  QMap<QString, QColor> mColorSettings;
  ShadowStyle mShadow = editorShadow();
  int mLineWidth = 3;
  QString mLoadedPath;   // the file the canvas was loaded from
  QImage mOpeningImage;  // the pixels of that file, handed over with a new capture, until loaded
  QPointer<QVariantAnimation> mAnimPalette;
  QPointer<QVariantAnimation> mAnimWindow;
  // Where the editor window was when the palette and the share row last followed it; none until
  // they are attached at the slide's end. The window moves before that (its showing, the slide)
  // while the side windows are placed by the layout and the slide, not by following.
  std::optional<QPoint> mFollowedWindowPosition;
};

}  // namespace vesk
