#include "toasts/ShareSuccessToast.h"

#include "core/Localization.h"

namespace vesk {

ShareSuccessToast ShareSuccessToast::forShare(const Share &share) {
  const SuccessToastTexts &texts = share.texts;
  ShareSuccessToast toast;
  toast.title = texts.title ? localizedString(texts.title, "Vesk")
                            : localizedString("Uploaded to ", "Vesk") + share.destinationName;

  const char *description =
      share.isEmbed && texts.embedDescription ? texts.embedDescription : texts.linkDescription;
  toast.description = localizedString(
      description ? description : "Your capture has been successfully uploaded.", "Vesk");

  // An image put on the clipboard has nothing to link to, whatever link the record carries.
  if (!share.url.isEmpty() && share.resultType != ResultTypeKind::ClipboardImage) {
    toast.linkTarget = share.url;
    if (texts.linkText) {
      toast.linkText = localizedString(texts.linkText, "Vesk");
    }
  }
  return toast;
}

}  // namespace vesk
