#include "editors/controller/ImageEditorController.h"

#include "core/Localization.h"
#include "editors/EditorArt.h"
#include "editors/canvas/CanvasMouseTracking.h"
#include "editors/canvas/ImageEditorView.h"
#include "editors/controller/EditorColorSettings.h"
#include "editors/controller/EditorTools.h"
#include "editors/controller/ToolPalette.h"
#include "editors/controller/ToolPaletteSlide.h"
#include "editors/frame/ClippingEditorDelegate.h"
#include "editors/frame/PreviewWindow.h"
#include "editors/graphics/HVNEditorGraphicText.h"
#include "editors/model/ImageEditorModel.h"
#include "editors/render/CapturePngWriter.h"
#include "editors/share/ShareControlController.h"
#include "editors/text/FontSelector.h"
#include "log/HVLog.h"
#include "platform/ScreenGeometry.h"
#include "sharing/ProfileClass.h"
#include "widgets/ActivationRepaintFilter.h"
#include "widgets/HVNDropDownColorWell.h"
#include "widgets/ScreenHelper.h"
#include "widgets/SelectiveColorWellTextView.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include <utility>

namespace vesk {

// The creating drag of a new graphic, from the press to the release.
class ImageEditorController::CreationTracking final : public CanvasMouseTracking {
 public:
  CreationTracking(ImageEditorController &editor, HVNEditorGraphic::Ptr graphic, QPointF start)
      : mEditor(editor), mGraphic(std::move(graphic)), mFilter(start) {}
  void mouseDragged(QPointF point) override {
    if (!mFilter.accept(point)) {
      return;
    }
    const QRectF before = mGraphic->drawingExtent();
    mGraphic->updateWithPoint(point);
    mEditor.model().graphicChanged(before.united(mGraphic->drawingExtent()));
  }
  void mouseUp(QPointF) override { mEditor.finishCreation(mGraphic); }

 private:
  ImageEditorController &mEditor;
  HVNEditorGraphic::Ptr mGraphic;
  MouseStepFilter mFilter;
};

namespace {

// The y-up global screen rectangle of a canvas rectangle, its origin at the top-left corner.
QRectF screenFrameOf(const ImageEditorView &canvas, const QRectF &canvasRect) {
  const QRectF local = canvas.convertToWidget(canvasRect);
  const QRectF global(canvas.mapToGlobal(local.topLeft()), local.size());
  const QRectF yUp = ScreenGeometry::qtToYUp(global);
  return QRectF(yUp.x(), yUp.y() + yUp.height(), yUp.width(), yUp.height());
}

}  // namespace

std::unique_ptr<ImageEditorController> ImageEditorController::initWithCapture(
    const CaptureInfo::Ptr &capture, QPointF origin, ClippingEditorDelegate *delegate,
    const QImage &image) {
  std::unique_ptr<ImageEditorController> editor(
      new ImageEditorController(capture, CaptureSource::NewCapture, origin, delegate));
  editor->mOpeningImage = image;
  editor->prepareEditorWindow();
  editor->commonSetUp();
  return editor;
}

std::unique_ptr<ImageEditorController> ImageEditorController::initWithCaptureFromBin(
    const CaptureInfo::Ptr &capture, ClippingEditorDelegate *delegate) {
  std::unique_ptr<ImageEditorController> editor(
      new ImageEditorController(capture, CaptureSource::History, QPointF(), delegate));
  editor->prepareEditorWindow();
  editor->commonSetUp();
  return editor;
}

ImageEditorController::ImageEditorController(const CaptureInfo::Ptr &capture, CaptureSource source,
                                             QPointF origin, ClippingEditorDelegate *delegate)
    : ClippingEditorController(capture, source, origin, delegate, QStringLiteral("ImageEditor")),
      mModel(std::make_unique<ImageEditorModel>()) {
  // Built before the frame sizes the window: its height sets the least content height.
  mToolPalette = new ToolPaletteWindow(QStringLiteral("ToolPaletteWindow"));
  mToolPalette->setTheImage(EditorArt::image(QStringLiteral("ToolsSideBar")));
  // Unlike the other panels, it takes typing: the line width field.
  mToolPalette->setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
  mPalette = new ToolPalette(mToolPalette);
  // Without Framix the button offers it (the controller shows what Framix does).
  mPalette->setFramixButtonVisible(delegate != nullptr);
  mPalette->setFramixInstalled(delegate != nullptr && delegate->framixIsInstalled());
  mToolPalette->setContainerView(mPalette);
  mToolPalette->sizeToFrameView();

  mImageEditorView = new ImageEditorView();
  // The capture looks the same in an inactive window (the focus ring follows the focus itself).
  (new ActivationRepaintFilter(mImageEditorView))->watch(*mImageEditorView);
  mImageEditorView->setDelegate(this);
  mImageEditorView->setModel(mModel.get());
  window()->setUndoManager(this);
  mToolPalette->setUndoManager(this);
  // The palette is part of the editor: closing it closes the editor, as the editor window's close
  // does.
  mToolPalette->setCloseHandler([this] { closeAsked(); });
}

ImageEditorController::~ImageEditorController() {
  // A text still being edited ends its edit while the model, the canvas and this controller are
  // whole: closing its text view reports the typing undo gone, and that asks the model's undo
  // manager. Left to the model's own end, the report would reach a half-destroyed model.
  if (mEditedGraphic) mEditedGraphic->stopEditingInView();
  FontSelector::orderOutShared();
  if (mAnimPalette) mAnimPalette->stop();
  if (mAnimWindow) mAnimWindow->stop();
  if (mImageEditorView) {
    mImageEditorView->setDelegate(nullptr);
    mImageEditorView->setModel(nullptr);
  }
  mEditedGraphic.reset();
  if (window()) {
    window()->setUndoManager(nullptr);
    window()->setActivationHandler({});
  }
  if (mToolPalette) {
    mToolPalette->setUndoManager(nullptr);
    mToolPalette->setCloseHandler({});
    mToolPalette->hide();
    mToolPalette->deleteLater();
  }
}

void ImageEditorController::commonSetUp() {
  mOptions.fillStroke = FillStroke::Fill;
  mOptions.tool = EditorTool::Arrow;
  mToolType = EditorTool::Arrow;
  mColorSettings = EditorColorSettings::global();
  mPalette->selectTool(EditorTool::Arrow);
  mPalette->setColor(mColorSettings.value(colorSettingForTool(mToolType)));
  mPalette->setLineWidth(mLineWidth);
  mPalette->setWidthControlsVisible(true);
  mPalette->setFontButtonVisible(false);

  connect(mPalette, &ToolPalette::toolChosen, this, &ImageEditorController::changeToTool);
  connect(mPalette, &ToolPalette::colorChosen, this, &ImageEditorController::changeStrokeColor);
  connect(mPalette, &ToolPalette::lineWidthChosen, this, &ImageEditorController::changeWidth);
  connect(mPalette, &ToolPalette::undoClicked, this, [this] { undo(); });
  connect(mPalette, &ToolPalette::redoClicked, this, [this] { redo(); });
  connect(mPalette, &ToolPalette::framixClicked, this, &ImageEditorController::framixButtonClicked);
  connect(mPalette, &ToolPalette::fontClicked, this, [this] {
    FontSelector &selector = FontSelector::sharedFontSelector();
    // Beside the Font button, tops aligned (frames are y up): it then ends above the share buttons
    // at the palette's foot, which would otherwise cover its lower part.
    const QRectF palette = mToolPalette->frame();
    const double buttonTop =
        palette.y() + ScreenGeometry::flipInView(
                          QPointF(mPalette->fontButton()->mapTo(mToolPalette, QPoint())), palette.height())
                          .y();
    selector.window()->setFrameOrigin({palette.right(), buttonTop - selector.window()->frame().height()});
    selector.show();
  });
  mModel->undoManager().setChangeListener([this] { updateUndoRedoButtons(); });
  window()->setActivationHandler([this](bool active) { windowActivationChanged(active); });
  updateUndoRedoButtons();
}

QWidget *ImageEditorController::editorView() const { return mImageEditorView; }

unsigned ImageEditorController::kindsEditorSupports() const { return FileTypes::Image; }

double ImageEditorController::minContentHeight() const {
  return mPalette ? std::floor(mPalette->height() + 30.0) : 30.0;
}

double ImageEditorController::leftPanelWidth() const {
  return mToolPalette ? mToolPalette->width() : 0.0;
}

BorderlessWindow *ImageEditorController::leftPanelWindow() const { return mToolPalette; }

bool ImageEditorController::endEditForEscape() {
  if (!mEditedGraphic) return false;
  editText(nullptr, false);
  return true;
}

bool ImageEditorController::dirty() const {
  return ClippingEditorController::dirty() || mModel->dirty();
}

void ImageEditorController::sizeContentsWithFile(const QString &path, QSizeF size, double scale) {
  // The canvas draws an opaque capture as it is, a translucent one premultiplied.
  const auto canvasFormat = [](const QImage &image) {
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  };
  QImage image;
  if (const QImage handed = std::exchange(mOpeningImage, QImage()); !handed.isNull()) {
    // A new capture's pixels come with it: a 4K one takes a tenth of a second and more to decode
    // from its file. An opaque one (a display's frozen picture) is kept as it is, uncopied.
    image = handed.convertToFormat(canvasFormat(handed));
  } else {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    image = reader.read();
    if (image.isNull())
      HVLogWithPrefix(LogCategory::Error, "Unable to read capture %s: %s", qPrintable(path),
                      qPrintable(reader.errorString()));
    const QImage::Format format = canvasFormat(image);
    image = std::move(image).convertToFormat(format);
  }
  if (image.isNull()) {
    // An empty canvas of the capture's size keeps the editor usable.
    image = QImage(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
  }
  mLoadedPath = path;
  mModel->initWithImage(image);
  if (scale != 1.0 && windowLayout().scale != 1.0) {
    mImageEditorView->setScaleFactor(scale);
  }
  // Shown once placed in the editor window (placeContent): shown before, with no parent yet, it
  // would be a window of its own, made, mapped and destroyed on the X server.
  mImageEditorView->setModel(mModel.get());
  updateUndoRedoButtons();
}

void ImageEditorController::setUpSubWindows() {
  if (mAnimPalette) mAnimPalette->stop();
  if (mAnimWindow) mAnimWindow->stop();
  const QRectF windowFrame = window()->frame();
  const std::vector<ScreenFrame> screens = ScreenHelper::currentScreenFrames();
  const ToolPaletteSlide slide =
      ToolPaletteSlide::compute(screens, windowFrame, QSizeF(mToolPalette->size()));
  mToolPalette->setFrame(slide.paletteStart);
  mToolPalette->show();
  window()->raise();

  auto *palette = new QVariantAnimation(this);
  palette->setStartValue(slide.paletteStart);
  palette->setEndValue(slide.paletteEnd);
  palette->setDuration(static_cast<int>(slide.paletteSeconds * 1000));
  connect(palette, &QVariantAnimation::valueChanged, this, [this](const QVariant &frame) {
    if (mToolPalette) mToolPalette->setFrame(frame.toRectF());
  });
  mAnimPalette = palette;
  QVariantAnimation *last = palette;
  if (slide.windowEnd) {
    auto *move = new QVariantAnimation(this);
    move->setStartValue(windowFrame);
    move->setEndValue(*slide.windowEnd);
    move->setDuration(static_cast<int>(slide.windowSeconds * 1000));
    connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant &frame) {
      if (window()) window()->setFrame(frame.toRectF());
      if (shareControl()) {
        QRectF panel = shareControl()->window()->frame();
        panel.moveLeft(frame.toRectF().x());
        shareControl()->window()->setFrame(panel);
      }
    });
    connect(palette, &QVariantAnimation::finished, move, [move] { move->start(QAbstractAnimation::DeleteWhenStopped); });
    mAnimWindow = move;
    last = move;
  }
  connect(last, &QVariantAnimation::finished, this, [this] { followWindowMoves(); });
  palette->start(QAbstractAnimation::DeleteWhenStopped);
}

void ImageEditorController::followWindowMoves() {
  // Attached: the palette and the share buttons move with the window from now on, and only from
  // now on. The frame filters the window's events from its build (its keys), so this filter sees
  // the window's first showing and the slide's moves too, which must not carry them along.
  if (window()) {
    mFollowedWindowPosition = window()->pos();
    window()->installEventFilter(this);
  }
}

namespace {

// Where a side window carried along with the editor goes: as far along as the editor moved, but
// kept on the visible frame of the editor's screen, so that a window manager moving the editor
// partly off it (placing its frame, or the user dragging it) never takes the share row's or the
// palette's controls with it.
QPoint carriedAlong(const QWidget &side, QPoint moved, const QRect &visible) {
  QRect to(side.pos() + moved, side.frameGeometry().size());
  if (visible.isEmpty()) return to.topLeft();
  if (to.right() > visible.right()) to.moveRight(visible.right());
  if (to.bottom() > visible.bottom()) to.moveBottom(visible.bottom());
  if (to.left() < visible.left()) to.moveLeft(visible.left());
  if (to.top() < visible.top()) to.moveTop(visible.top());
  return to.topLeft();
}

}  // namespace

bool ImageEditorController::eventFilter(QObject *watched, QEvent *event) {
  if (watched == window() && event->type() == QEvent::Move && mFollowedWindowPosition) {
    const QPoint moved = window()->pos() - *mFollowedWindowPosition;
    mFollowedWindowPosition = window()->pos();
    const QRect visible = window()->screen() ? window()->screen()->availableGeometry() : QRect();
    if (mToolPalette) mToolPalette->move(carriedAlong(*mToolPalette, moved, visible));
    if (shareControl()) {
      QWidget *panel = shareControl()->window();
      panel->move(carriedAlong(*panel, moved, visible));
    }
  }
  return ClippingEditorController::eventFilter(watched, event);
}

GraphicOptions ImageEditorController::options() {
  GraphicOptions options = mOptions;
  options.strokeColor = currentColor();
  options.lineWidth = mLineWidth;
  options.shadow = mShadow;
  options.tool = mToolType;
  const EditorToolFacts &tool = editorTool(mToolType);
  options.fillStroke = tool.fillStroke.value_or(mOptions.fillStroke);
  if (tool.takesFont) {
    FontSelector &selector = FontSelector::sharedFontSelector();
    options.font = selector.currentFont();
    options.backgroundColor = selector.backgroundColor();
  }
  return options;
}

QColor ImageEditorController::currentColor() const {
  return mPalette->colorWell()->color().value_or(mColorSettings.value(colorSettingForTool(mToolType)));
}

QString ImageEditorController::colorSettingForTool(EditorTool tool) const {
  return editorTool(tool).colorSetting;
}

void ImageEditorController::changeToTool(EditorTool tool) {
  if (tool != mToolType) {
    mImageEditorView->toolChanged();
  }
  const QString key = colorSettingForTool(tool);
  if (mColorSettings.contains(key)) {
    mPalette->setColor(mColorSettings.value(key));
  }
  mToolType = tool;
  mOptions.tool = tool;
  const EditorToolFacts &facts = editorTool(tool);
  if (facts.fillStroke) mOptions.fillStroke = *facts.fillStroke;
  mPalette->selectTool(tool);
  mPalette->setWidthControlsVisible(facts.takesLineWidth);
  mPalette->setFontButtonVisible(facts.takesFont);
}

void ImageEditorController::changeStrokeColor(const QColor &color) {
  const QString key = colorSettingForTool(mToolType);
  mColorSettings.insert(key, color);
  EditorColorSettings::setGlobalColor(key, color);
  mPalette->setColor(color);
  mImageEditorView->changeColor(color);
  if (FontSelector::exists()) {
    FontSelector::sharedFontSelector().setColor(color);
  }
}

void ImageEditorController::changeWidth(int width) {
  mLineWidth = ToolPalette::acceptedLineWidth(QString::number(width), mLineWidth);
  mPalette->setLineWidth(mLineWidth);
}

std::unique_ptr<CanvasMouseTracking> ImageEditorController::createGraphicFromCurrentTool(QPointF point) {
  HVNEditorGraphic::Ptr graphic = editorTool(mToolType).make(mModel.get(), options());
  if (!graphic) {
    return nullptr;
  }
  graphic->updateWithPoint(point);
  {
    // Creating is one undo step, registered once the drag has made something.
    UndoRegistrationPause quiet(mModel->undoManager());
    mModel->addGraphic(graphic);
  }
  return std::make_unique<CreationTracking>(*this, graphic, point);
}

void ImageEditorController::finishCreation(const HVNEditorGraphic::Ptr &graphic) {
  auto text = std::dynamic_pointer_cast<HVNEditorGraphicText>(graphic);
  bool valid = graphic->isValid();
  if (text) {
    text->creationEnded();
    // A click that only closed another text creates nothing.
    valid = !(mImageEditorView->wasEditing() && text->nodrag());
    if (valid) {
      text->editInView(*mImageEditorView);
    }
  } else if (valid && mImageEditorView->wasEditing() && graphic->nodrag()) {
    valid = false;
  }
  if (!valid) {
    UndoRegistrationPause quiet(mModel->undoManager());
    mModel->deleteGraphic(graphic);
    return;
  }
  mModel->undoManager().registerUndo(graphic.get(), [model = mModel.get(), graphic] {
    model->deleteGraphic(graphic);
  });
  if (text) {
    editText(text, false);
  }
}

void ImageEditorController::setEditedGraphic(const HVNEditorGraphic::Ptr &graphic) {
  auto text = std::dynamic_pointer_cast<HVNEditorGraphicText>(graphic);
  if (graphic && !text) {
    return;
  }
  editText(text, false);
}

void ImageEditorController::editGraphicInPlace(const HVNEditorGraphic::Ptr &graphic) {
  auto text = std::dynamic_pointer_cast<HVNEditorGraphicText>(graphic);
  if (!text) {
    return;
  }
  editText(text, true);
}

void ImageEditorController::editText(const std::shared_ptr<HVNEditorGraphicText> &text,
                                     bool startEditing) {
  if (text && text == mEditedGraphic) {
    return;
  }
  if (std::shared_ptr<HVNEditorGraphicText> ended = std::move(mEditedGraphic)) {
    mEditedGraphic.reset();
    const bool neverCommitted = !ended->hasSnapshot();
    ended->stopEditingInView();
    FontSelector::orderOutShared();
    if (!ended->isValid()) {
      // Only the emptied text goes: a new one without a trace, an older one as an undoable delete.
      if (neverCommitted) {
        UndoRegistrationPause quiet(mModel->undoManager());
        mModel->deleteGraphic(ended);
        mModel->undoManager().removeAllActionsWithTarget(ended.get());
      } else {
        mModel->deleteGraphic(ended);
      }
    }
    mImageEditorView->setFocus(Qt::OtherFocusReason);
  }
  mEditedGraphic = text;
  if (text && startEditing) {
    text->startEditingInView(*mImageEditorView);
  }
  updateUndoRedoButtons();
}

void ImageEditorController::textEditingStarted(HVNEditorGraphicText &text) {
  if (SelectiveColorWellTextView *view = text.textEditor()) {
    connect(view->document(), &QTextDocument::undoAvailable, this, [this] { updateUndoRedoButtons(); });
    connect(view->document(), &QTextDocument::redoAvailable, this, [this] { updateUndoRedoButtons(); });
  }
  FontSelector &selector = FontSelector::sharedFontSelector();
  const auto shared = std::static_pointer_cast<HVNEditorGraphicText>(text.shared_from_this());
  selector.setTarget(shared);
  selector.setFont(text.font());
  selector.setTextColor(text.textColor());
  selector.setBackgroundColor(text.backgroundColor());
  selector.positionForTextFrame(screenFrameOf(*mImageEditorView, text.bounds()));
  selector.show();
}

void ImageEditorController::showFontSelectorForEditedText() {
  if (mEditedGraphic && mEditedGraphic->isEditing()) {
    textEditingStarted(*mEditedGraphic);
  }
}

void ImageEditorController::textLeftModelWhileEditing(HVNEditorGraphicText &text) {
  if (mEditedGraphic.get() == &text) {
    mEditedGraphic.reset();
    FontSelector::orderOutShared();
    updateUndoRedoButtons();
  }
}

void ImageEditorController::windowActivationChanged(bool active) {
  if (active) {
    showFontSelectorForEditedText();
    return;
  }
  // The font selector and the colour panel take the focus while the user works in them.
  QTimer::singleShot(0, this, [this] {
    QWidget *now = QApplication::activeWindow();
    const FontSelector *selector = FontSelector::exists() ? &FontSelector::sharedFontSelector() : nullptr;
    const bool helper = now && (now->windowType() == Qt::Dialog ||
                                (selector && now == selector->window()) || now == window() ||
                                now == mToolPalette);
    if (!helper) {
      FontSelector::orderOutShared();
    }
  });
}

void ImageEditorController::updatePropertiesToMatchObject(const HVNEditorGraphic &graphic) {
  const EditorTool tool = graphic.options().tool.value_or(mToolType);
  mColorSettings.insert(QString::fromLatin1(graphic.colorSetting()), graphic.strokeColor());
  changeToTool(tool);
}

bool ImageEditorController::canUndo() const {
  const SelectiveColorWellTextView *view = mEditedGraphic ? mEditedGraphic->textEditor() : nullptr;
  return (view && view->document()->isUndoAvailable()) || mModel->undoManager().canUndo();
}

void ImageEditorController::undo() {
  SelectiveColorWellTextView *view = mEditedGraphic ? mEditedGraphic->textEditor() : nullptr;
  if (view && view->document()->isUndoAvailable()) {
    view->document()->undo();
  } else {
    mModel->undoManager().undo();
  }
  updateUndoRedoButtons();
}

bool ImageEditorController::canRedo() const {
  const SelectiveColorWellTextView *view = mEditedGraphic ? mEditedGraphic->textEditor() : nullptr;
  return (view && view->document()->isRedoAvailable()) || mModel->undoManager().canRedo();
}

void ImageEditorController::redo() {
  SelectiveColorWellTextView *view = mEditedGraphic ? mEditedGraphic->textEditor() : nullptr;
  if (view && view->document()->isRedoAvailable()) {
    view->document()->redo();
  } else {
    mModel->undoManager().redo();
  }
  updateUndoRedoButtons();
}

void ImageEditorController::updateUndoRedoButtons() {
  if (!mPalette) {
    return;
  }
  mPalette->setUndoEnabled(canUndo());
  mPalette->setRedoEnabled(canRedo());
}

QImage ImageEditorController::image() { return mImageEditorView->image(); }

std::expected<void, EditorError> ImageEditorController::saveToPath(const QString &path) {
  // The file the canvas came from already holds an unannotated capture.
  if (!mModel->dirty() && QFileInfo(path).absoluteFilePath() == QFileInfo(mLoadedPath).absoluteFilePath()) {
    return {};
  }
  return CapturePngWriter::write(image(), path);
}

void ImageEditorController::handleModifiedBinFile() {
  if (const auto moved = moveChangedHistoryCaptureToNewFile(dirty()); !moved) {
    HVLogWithPrefix(LogCategory::Error, "Unable to make a file for the changed capture: %s",
                    qPrintable(moved.error().text));
  }
}

void ImageEditorController::framixButtonClicked() {
  if (!delegate()) {
    return;
  }
  handleModifiedBinFile();
  const auto saved = saveToPath(filepath());
  if (!saved) {
    showAlert(localizedString("Unable to Save Capture", "Vesk"), saved.error().text);
    return;
  }
  captureInfo()->setTitle(title());
  const CaptureInfo::Ptr record = recordToHandOver();
  // When Framix takes the capture the controller closes this editor; nothing runs after.
  delegate()->openCaptureInFramix(record, this);
}

void ImageEditorController::close() {
  editText(nullptr, false);
  FontSelector::orderOutShared();
  if (mToolPalette) {
    mToolPalette->setUndoManager(nullptr);
    mToolPalette->hide();
  }
  ClippingEditorController::close();
}

}  // namespace vesk
