#pragma once

namespace vesk::gallery {

class GalleryWriter;

// One function per group of widgets; each renders its widgets' main states.
void buttonsAndLinks(GalleryWriter &writer);     // VeskButton, TooltipBarView, links
void tooltips(GalleryWriter &writer);            // TooltipView styles
void gradientsAndShapes(GalleryWriter &writer);  // CTGradient, AMShading, path shapes, shadows
void windows(GalleryWriter &writer);             // borderless, black and attached windows, animator
void frameViews(GalleryWriter &writer);          // nine-slice, tiles, shadow view, scrollers, snapshot
void smallControls(GalleryWriter &writer);       // time field, slider, colour well, text view
void spareWidgets(GalleryWriter &writer);        // roll-over button, menu tab

}  // namespace vesk::gallery
