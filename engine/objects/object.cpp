#include "engine/objects/object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/objects/attach_offset.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Chains longer than this are treated as broken (attach_to refuses cycles, so this only
// guards against damaged state).
constexpr int kMaxChain = 1000;

bool finite(v3f p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Declared with the pointed thing, defined here where the object type is complete.
PointedThing PointedThing::obj(ObjectRef o) {
  PointedThing p;
  p.kind = Kind::Object;
  if (o) p.intersection_point = o->get_pos();
  p.object = std::move(o);
  return p;
}

void Object::set_pos(v3f p) {
  if (!valid_ || !finite(p)) return;
  // Beyond the world's limits nothing can be stored or computed safely: refused.
  if (!server_.map().position_in_limits(p)) {
    server_.engine_log(LogLevel::Warning, "a position outside the world limits was refused: " +
                                              pos_to_text({p.x, p.y, p.z}));
    return;
  }
  pos_ = p;
  // Attached children follow at once.
  for (const ObjectRef& child : children()) {
    const Attachment& a = *child->attachment_;
    child->set_pos(pos_ + attachment_offset(a.offset, yaw()));
  }
}

void Object::set_health(double hp, const HpReason& reason) {
  if (!valid_ || std::isnan(hp)) return;
  const double max = std::max(0.0, std::trunc(props_.max_health));
  hp = std::trunc(hp);
  hp_ = hp < 0 ? 0 : (hp > max ? max : hp);
}

bool Object::attach_to(const ObjectRef& parent, std::string bone, v3f offset, v3f rotation) {
  if (!valid_ || !parent || !parent->is_valid() || !finite(offset) || !finite(rotation))
    return false;
  // Refuse a cycle: this object may not be the parent or one of the parent's ancestors.
  ObjectRef o = parent;
  for (int depth = 0; o && depth < kMaxChain; ++depth) {
    if (o.get() == this) return false;
    if (!o->attachment_) break;
    o = o->attachment_->parent.lock();
  }
  detach();
  attachment_ = Attachment{parent, std::move(bone), offset, rotation};
  server_.count_attachments(1);
  parent->children_.push_back(weak_from_this());
  const v3f at = parent->get_pos() + attachment_offset(offset, parent->yaw());
  set_pos(at);
  return true;
}

void Object::detach() {
  if (!attachment_) return;
  if (std::shared_ptr<Object> parent = attachment_->parent.lock()) {
    auto& links = parent->children_;
    links.erase(std::remove_if(links.begin(), links.end(),
                               [this](const std::weak_ptr<Object>& w) {
                                 std::shared_ptr<Object> c = w.lock();
                                 return !c || c.get() == this;
                               }),
                links.end());
  }
  attachment_.reset();
  server_.count_attachments(-1);
  velocity_ = {};
}

std::vector<ObjectRef> Object::children() const {
  std::vector<ObjectRef> out;
  for (const std::weak_ptr<Object>& w : children_) {
    ObjectRef c = w.lock();
    if (!c || !c->is_valid() || !c->attachment_) continue;
    if (c->attachment_->parent.lock().get() != this) continue;
    out.push_back(std::move(c));
  }
  return out;
}

void Object::remove() {
  server_.engine_log(LogLevel::Warning, "remove() ignored: only entities can be removed");
}

}  // namespace engine
