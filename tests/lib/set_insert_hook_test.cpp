#include <gtest/gtest.h>

#include "engine/display/shapes.hpp"
#include "lib/display.hpp"

namespace {

using namespace morvane;

// A clipping view that keeps what is made for it in its content group, as a scroll view does.
struct View : eng::Container, HasInsert {
  View() : Container(100, 100) {}
  std::shared_ptr<eng::Group> content = std::make_shared<eng::Group>();
  std::vector<std::optional<int>> asked;
  void insertChild(const eng::DisplayPtr& object, std::optional<int> index1) override {
    asked.push_back(index1);
    if (!content->parent()) insert(content);
    if (index1) content->insert(*index1, object);
    else content->insert(object);
  }
};

TEST(SetInsertHook, AParentWithTheHookPlacesTheObjectAndStillNamesIt) {
  eng::Engine engine;
  auto view = std::make_shared<View>();
  auto first = std::make_shared<eng::Rect>(10, 10), second = std::make_shared<eng::Rect>(10, 10);
  set(first, {.parent = view.get()});
  set(second, {.id = "row", .parent = view.get(), .zindex = 2, .index = 1});
  ASSERT_EQ(view->asked.size(), 2u);
  EXPECT_EQ(view->asked[1], 2);  // zindex wins over index
  EXPECT_EQ(second->parent(), view->content.get());
  EXPECT_EQ(view->content->child(2), second);
  EXPECT_EQ(view->childCount(), 1);  // only the content group sits in the view itself
  EXPECT_EQ(field(*view, "row"), second);

  // Set again on the same parent: the entry still counts as placed there, so it is kept.
  auto third = std::make_shared<eng::Rect>(10, 10);
  set(third, {.id = "row", .parent = view.get()});
  EXPECT_EQ(field(*view, "row"), second);
  // Moved out of the view, the entry is stale and goes.
  auto elsewhere = std::make_shared<eng::Group>();
  elsewhere->insert(second);
  auto fourth = std::make_shared<eng::Rect>(10, 10);
  set(fourth, {.id = "row", .parent = view.get()});
  EXPECT_EQ(field(*view, "row"), nullptr);

  // A plain group is inserted into directly.
  auto plain = std::make_shared<eng::Group>();
  insertInto(*plain, fourth, 1);
  EXPECT_EQ(fourth->parent(), plain.get());
}

}  // namespace
