/*
 * Asks painted_above and a layer's contains directly about small item trees; no press is sent. The
 * order cases use items without a window. The layer cases share a fixture: a 400 by 400 layer and,
 * as its later sibling, an overlay holding a 100 by 100 cover at (100, 100), so the cover starts
 * out above the layer. They then change visibility, position, stacking, clip, test function or
 * lifetime and ask again at chosen scene points.
 */
#include "design_system/press_covers.h"

#include <gtest/gtest.h>

#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace velto::ui {
namespace {

// An item of `size` at (x, y) under `parent`.
template <class T = QQuickItem>
T* item_in(QQuickItem* parent, qreal x = 0, qreal y = 0, qreal size = 100) {
  // The parent owns the new item and appends it as its last child, so at equal z an item made
  // later is above those made before it.
  auto* made = new T(parent);
  made->setPosition({x, y});
  made->setSize({size, size});
  return made;
}

TEST(PaintedAbove, FollowsTheOrderTheWindowSearchesIn) {
  QQuickItem root;
  QQuickItem* first = item_in(&root);
  QQuickItem* second = item_in(&root);
  QQuickItem* in_first = item_in(first);
  // Nested one level deeper than in_first, so the two chains differ in length; the order is still
  // decided between first and second.
  QQuickItem* deep_in_second = item_in(item_in(second));
  QQuickItem* raised = item_in(&root);
  // The last child, yet beneath its siblings: z is compared before child order.
  raised->setZ(-1);
  QQuickItem elsewhere;
  struct Case {
    const char* what;
    const QQuickItem* a;
    const QQuickItem* b;
    bool above;
  };
  const Case cases[] = {
      {"a later sibling", second, first, true},
      {"an earlier sibling", first, second, false},
      {"inside the later sibling, at any depth", deep_in_second, in_first, true},
      {"inside the earlier sibling", in_first, deep_in_second, false},
      {"a later sibling of lower z", raised, first, false},
      {"an earlier sibling of higher z", first, raised, true},
      {"a child over its parent", in_first, first, false},
      {"a parent over its child", first, in_first, false},
      {"itself", first, first, false},
      {"no common ancestor", &elsewhere, first, false},
      {"none", nullptr, first, false},
  };
  for (const Case& c : cases) EXPECT_EQ(painted_above(c.a, c.b), c.above) << c.what;
  // Moved under the later sibling, the earlier one's child is drawn with it.
  in_first->setParentItem(second);
  EXPECT_TRUE(painted_above(in_first, first));
  // Swaps the branches only: in_first stays under second, which now comes before first.
  second->stackBefore(first);
  EXPECT_FALSE(painted_above(in_first, first));
}

// A window holding a layer (the page) and, after it, an overlay with a cover over part of it.
class CoverLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QQuickWindow>();
    window->resize(400, 400);
    layer = item_in<VeltoCoverLayer>(window->contentItem(), 0, 0, 400);
    overlay = item_in(window->contentItem(), 0, 0, 400);
    cover = item_in<VeltoCover>(overlay, 100, 100, 100);
  }
  // contains takes the layer's own coordinates, so the scene point is mapped in here and mapped
  // back to the scene inside.
  bool layer_takes(QPointF scene) const { return layer->contains(layer->mapFromScene(scene)); }

  std::unique_ptr<QQuickWindow> window;
  VeltoCoverLayer* layer = nullptr;
  QQuickItem* overlay = nullptr;
  VeltoCover* cover = nullptr;
};

TEST_F(CoverLayerTest, LeavesOutOnlyWhatAShownCoverAboveItCovers) {
  EXPECT_TRUE(layer->clip()) << "only a clipping item's shape keeps the window from its children";
  EXPECT_FALSE(layer_takes({150, 150}));
  EXPECT_TRUE(layer_takes({50, 50})) << "beside the cover";
  // x 200 is 100 in the cover, equal to its width, and the far edge is left out.
  EXPECT_TRUE(layer_takes({200, 150})) << "the cover's box ends before its far edge";
  EXPECT_FALSE(layer_takes({450, 150})) << "outside the layer's box";

  cover->setVisible(false);
  EXPECT_TRUE(layer_takes({150, 150})) << "a hidden cover covers nothing";
  cover->setVisible(true);
  // The cover's own flag stays true; isVisible also takes in the items above it.
  overlay->setVisible(false);
  EXPECT_TRUE(layer_takes({150, 150})) << "nor one whose overlay is hidden";
  overlay->setVisible(true);

  // A cover follows its item's moves and transforms.
  cover->setPosition({250, 250});
  EXPECT_TRUE(layer_takes({150, 150}));
  EXPECT_FALSE(layer_takes({300, 300}));

  // Drawn beneath the layer, or inside it, a cover leaves the layer whole.
  overlay->stackBefore(layer);
  EXPECT_TRUE(layer_takes({300, 300}));
  // The layer now holds the cover, and painted_above is false between an item and its holder.
  cover->setParentItem(layer);
  EXPECT_TRUE(layer_takes({300, 300}));
}

TEST_F(CoverLayerTest, ACoverCutOffByAClipOrShapedByItsTestCoversOnlyWhereItIsDrawn) {
  overlay->setClip(true);
  // The cover spans 100 to 200, but the overlay's clip ends at 150, so only 100 to 150 still
  // covers.
  overlay->setSize({150, 150});
  EXPECT_FALSE(layer_takes({120, 120}));
  EXPECT_TRUE(layer_takes({170, 170})) << "cut off by the overlay's clip";
  overlay->setSize({400, 400});

  QJSEngine engine;
  // The function gets cover coordinates: scene x 120 arrives as 20 and passes, 170 arrives as 70
  // and does not.
  cover->setTest(engine.evaluate(QStringLiteral("(x, y) => x < 50")));
  EXPECT_FALSE(layer_takes({120, 150}));
  EXPECT_TRUE(layer_takes({170, 150})) << "outside the test's shape";
}

TEST_F(CoverLayerTest, ACoverOfAnotherWindowOrGoneCoversNothing) {
  QQuickWindow other;
  auto* foreign = item_in<VeltoCover>(other.contentItem(), 0, 0, 400);
  // With the own cover hidden, only the foreign one, listed in the same registry, could cover the
  // point.
  cover->setVisible(false);
  EXPECT_TRUE(layer_takes({150, 150}));
  delete foreign;
  cover->setVisible(true);
  // The destructor takes the cover off the registry, so the next search does not reach a deleted
  // item.
  delete cover;
  EXPECT_TRUE(layer_takes({150, 150}));
}

}  // namespace
}  // namespace velto::ui
