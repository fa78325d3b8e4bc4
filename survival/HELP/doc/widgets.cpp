// The widgets that entry pages are made of (a scrolling text on a black box, a paged row
// of pictures) and the stock page builders of the categories.
#include <algorithm>

#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "survival/HELP/doc/doc.h"

namespace survival {

// Arguments left out fall back to the entry area of the window layout, so a call with data alone
// fills that area.
std::string DocWidgets::text(std::string_view data, std::optional<double> x,
                             std::optional<double> y, std::optional<double> width,
                             std::optional<double> height) const {
  const DocFormspec& fs = Doc::FORMSPEC;
  const double px = x.value_or(fs.ENTRY_START_X), py = y.value_or(fs.ENTRY_START_Y);
  const double w = width.value_or(fs.ENTRY_WIDTH), h = height.value_or(fs.ENTRY_HEIGHT);
  engine::FormBuilder f;
  // Box and text get different offsets from the same x, so both must move together when the
  // position changes.
  f.box(px - 0.175, py, w, h, "#000000");
  f.textarea(px + 0.35, py, w, h + 1, "", "", data);
  return f.text();
}

// Draws one page of pictures, starting at the player's galidx. It also stores the image count and
// the page size in the record, where process_form reads them when a page button is pressed.
// Without a record there is nowhere to keep the page, so nothing is returned.
std::optional<DocWidgets::Gallery> DocWidgets::gallery(const std::vector<DocGalleryImage>& images,
                                                       const std::string& playername,
                                                       GalleryOptions o) const {
  if (playername.empty()) return std::nullopt;
  Doc::PlayerRecord* rec = doc_.player(playername);
  if (!rec) return std::nullopt;
  const DocFormspec& fs = Doc::FORMSPEC;
  const double width = o.width.value_or(fs.ENTRY_WIDTH);
  // At least one picture a page, which also keeps the divisions by rows below valid.
  const int rows = std::max(1, o.rows.value_or(3));
  const double aspect = o.aspect_ratio.value_or(2.0 / 3.0);
  // With align_left off, x is the right edge, whether given or default, and the width is
  // subtracted to get the left one. y works the same way as a bottom edge, but is corrected later,
  // once the picture height is known.
  double x = o.x.value_or(o.align_left ? fs.ENTRY_START_X : fs.ENTRY_END_X);
  double y = o.y.value_or(o.align_top ? fs.ENTRY_START_Y : fs.ENTRY_END_Y);
  if (!o.align_left) x -= width;
  const int count = static_cast<int>(images.size());
  rec->maxgalidx = count;
  rec->galrows = rows;
  // Image numbers count from 1; the clamp keeps images[i - 1] inside the vector.
  const int first = std::max(1, rec->galidx);
  const engine::Translator tr = doc_.tr();
  engine::FormBuilder f;
  double picture_w = 0, start_x = x;
  if (count > rows) {
    // One unit is kept free for two page buttons of 0.5 each, even when one of them is not drawn,
    // so pictures keep their place from page to page. A width of 13 with 3 pictures gives (13 - 1)
    // / 3 = 4 each.
    picture_w = (width - 1) / rows;
    const double picture_h = picture_w * aspect;
    if (!o.align_top) y -= picture_h;
    if (first > 1) {
      f.button(x, y, 0.5, picture_h, "doc_button_gallery_prev", "<");
      f.tooltip("doc_button_gallery_prev",
                rows == 1 ? tr("Show previous image") : tr("Show previous gallery page"));
    }
    // Holds while an image follows this page. With 7 images and 3 a page, the button appears at 1
    // and 4 but not at 7, where 7 + 3 exceeds 7.
    if (first + rows <= count) {
      f.button(x + width - 0.5, y, 0.5, picture_h, "doc_button_gallery_next", ">");
      f.tooltip("doc_button_gallery_next",
                rows == 1 ? tr("Show next image") : tr("Show next gallery page"));
    }
    start_x = x + 0.5;
  } else {
    // All images fit on one page, so no button space is taken. The width is still divided by rows,
    // not by the image count, so a single picture does not grow to fill the row.
    picture_w = width / rows;
    if (!o.align_top) y -= picture_w * aspect;
  }
  const double picture_h = picture_w * aspect;
  // The last page may be short: from image 7 of 7 it draws just that one.
  const int last = std::min(count, first + rows - 1);
  for (int i = first; i <= last; ++i) {
    const DocGalleryImage& img = images[i - 1];
    const double px = start_x + (i - first) * picture_w;
    // An image type other than "item" is drawn as a plain picture.
    if (img.imagetype == "item")
      f.itemimage(px, y, picture_w, picture_h, img.image);
    else
      f.image(px, y, picture_w, picture_h, img.image);
    f.label(px, y, std::to_string(i));
  }
  // The height goes back to the caller so that it can shrink the text by that much.
  return Gallery{f.text(), picture_h};
}

std::vector<DocGalleryImage> gallery_images(const engine::Value& list) {
  std::vector<DocGalleryImage> out;
  // List items that are not tables are skipped, so the result can be shorter than the list.
  for (const engine::Value& item : list.list_items())
    if (item.is_table())
      out.push_back({item.get("image").as_string(), item.get("imagetype").as_string()});
  return out;
}

// The first two builders keep a reference to doc, so it must outlive them and any copy of them.
DocEntryBuilders::DocEntryBuilders(Doc& doc) {
  text = [&doc](const engine::Value& data, const std::string&) {
    return doc.widgets.text(data.as_string(), Doc::FORMSPEC.ENTRY_START_X,
                            Doc::FORMSPEC.ENTRY_START_Y, Doc::FORMSPEC.ENTRY_WIDTH - 0.4,
                            Doc::FORMSPEC.ENTRY_HEIGHT);
  };
  text_and_gallery = [&doc](const engine::Value& data, const std::string& playername) {
    const DocFormspec& fs = Doc::FORMSPEC;
    std::string form;
    // Stays 0 when there are no images or no gallery could be made, and the text then takes the
    // full height.
    double taken = 0;
    if (data.get("images").is_table()) {
      DocWidgets::GalleryOptions o;
      // Anchors the gallery by its lower edge, so it grows upwards into the space that is taken
      // off the text below.
      o.align_top = false;
      o.y = fs.ENTRY_END_Y + 0.2;
      if (auto g = doc.widgets.gallery(gallery_images(data.get("images")), playername, o)) {
        form = g->form;
        taken = g->picture_height;
      }
    }
    return form + doc.widgets.text(data.get("text").as_string(), fs.ENTRY_START_X, fs.ENTRY_START_Y,
                                   fs.ENTRY_WIDTH - 0.4, fs.ENTRY_HEIGHT - taken);
  };
  // Here the entry's data is already form text and is passed through unchanged.
  formspec = [](const engine::Value& data, const std::string&) { return data.as_string(); };
}

}  // namespace survival
