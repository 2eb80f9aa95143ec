// Classes as scripts see them: paths of tables, inheritance with virtual dispatch, nested
// classes, properties and fields, statics and constants, and the errors for misuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "bind_fixture.h"

namespace ruvo::bind::testing {
namespace {


// Who is virtual and bound only on Base, so the text a script gets back shows which override ran.
// BaseOnly is not virtual and tests plain inheritance.
struct Base : Trackable {
  virtual ~Base() = default;
  virtual std::string Who() const { return "base"; }
  int BaseOnly() const { return 7; }
  int hp = 10;
};
struct Mid : Base {
  std::string Who() const override { return "mid"; }
};
struct Leaf : Mid {
  std::string Who() const override { return "leaf"; }
  int Level() const { return 3; }
  const std::string& GetName() const { return name; }
  void SetName(std::string n) { name = std::move(n); }
  std::string name = "leaf";
  // Being const, it can be bound as a field that scripts read but cannot assign.
  const int id = 42;
};
struct Tag {
  virtual ~Tag() = default;
  int GetTag() const { return tag; }
  int tag = 5;
};
// Tag is the second base, so its part of the object lies at a different address from the object
// itself. GetTag gives the right value only if the binding converts the pointer.
struct Multi : Base, Tag {};

struct Entity : Trackable {
  struct Config {
    int speed = 1;
  };
};
// SetUp leaves this class unbound, so tests can bind it at paths of their choice.
struct Pool {
  struct Item {};
};
// Exists to be registered while its base has no binding.
struct Orphan : Pool {};

struct Settings {
  static int volume;
  static const int kMax;
  static std::string lang;
};
// Statics live as long as the process, so what a test writes to volume or lang is still there for
// tests that run after it in the same process.
int Settings::volume = 3;
const int Settings::kMax = 10;
std::string Settings::lang = "en";

class ClassTest : public BindTest {
 protected:
  // Bases are bound before the classes derived from them, because naming an unbound base throws.
  // The environment is new for each test, so the whole set is registered each time.
  void SetUp() override {
    Class<Base>(env, "Ruvo.Base")
        .Method("Who", &Base::Who)
        .Method("BaseOnly", &Base::BaseOnly)
        .Field("hp", &Base::hp)
        .StaticFunction("Describe", [](const Base& b) { return "described " + b.Who(); });
    // Binds no members of its own: everything a script finds on a Mid comes from Base.
    Class<Mid, Base>(env, "Ruvo.Mid");
    // Ruvo.CombatLogic is not registered anywhere; the table in the middle of the path is created
    // as needed.
    Class<Leaf, Mid>(env, "Ruvo.CombatLogic.Leaf")
        .Constructor<>()
        .Method("Level", &Leaf::Level)
        .Property("Name", &Leaf::GetName, &Leaf::SetName)
        .Field("Id", &Leaf::id);
    Class<Tag>(env, "Tag").Method("GetTag", &Tag::GetTag).StaticFunction("Make", [] {
      return Tag();
    });
    Class<Multi, Base, Tag>(env, "Ruvo.Multi").Constructor<>();
    Class<Settings>(env, "Ruvo.Settings")
        .StaticField("Volume", &Settings::volume)
        .StaticField("Max", &Settings::kMax)
        .StaticProperty(
            "Lang", [] { return Settings::lang; }, [](const std::string& v) { Settings::lang = v; })
        .Constant("Version", std::string("1.2"));
    // Passed by address, so scripts work on the fixture's own object and their writes show up in
    // its C++ members.
    env.SetGlobal("leaf", &leaf);
    env.SetGlobal("mid", &mid);
  }

  Leaf leaf;
  Mid mid;
};

TEST_F(ClassTest, DerivedObjectsHaveTheirBasesMembersAndOverrides) {
  EXPECT_TRUE(True("leaf:Who() == 'leaf' and mid:Who() == 'mid'"));  // bound on Base, virtual
  EXPECT_TRUE(True("leaf:BaseOnly() == 7 and leaf.hp == 10 and leaf:Level() == 3"));
  EXPECT_TRUE(True("Ruvo.Base.Describe(leaf) == 'described leaf'"));  // two levels up
  // A static function is inherited as well: it is found through the derived class and accepts any
  // object derived from Base.
  EXPECT_TRUE(True("Ruvo.CombatLogic.Leaf.Describe(mid) == 'described mid'"));
  EXPECT_TRUE(True("getmetatable(leaf) == Ruvo.CombatLogic.Leaf"));
  Run("leaf.hp = 20");
  EXPECT_EQ(leaf.hp, 20);

  Base* as_base = &leaf;  // shown as its dynamic class
  // The pointer's static type is Base, yet Level is found, and rawequal shows that the same object
  // gives the same Lua value under both names.
  env.SetGlobal("b", as_base);
  EXPECT_TRUE(True("b:Level() == 3 and rawequal(b, leaf)"));
}

TEST_F(ClassTest, MultipleInheritanceReachesEveryBase) {
  Multi m;
  m.tag = 9;
  env.SetGlobal("m", &m);
  // Reads the 9 set from C++, while the object constructed by the script in the next check has its
  // own tag with the initial 5.
  EXPECT_TRUE(True("m:GetTag() == 9 and m:Who() == 'base' and m.hp == 10"));
  EXPECT_TRUE(True("Ruvo.Multi():GetTag() == 5"));
}

TEST_F(ClassTest, MembersAddedToABaseLaterReachDerivedClassesUnlessTheyDefineTheirOwn) {
  // Registering a bound type again at its own path reopens it. Leaf gets its own BaseOnly before
  // Base gains a second one taking an int.
  Class<Leaf, Mid>(env, "Ruvo.CombatLogic.Leaf").Method("BaseOnly", [](const Leaf&) { return 99; });
  Class<Base>(env, "Ruvo.Base")
      .Method("Late", [](const Base& b) { return b.Who() + "!"; })
      .Method("BaseOnly", [](const Base&, int x) { return x; });
  EXPECT_TRUE(True("leaf:Late() == 'leaf!' and mid:Late() == 'mid!'"));
  // On Base the new BaseOnly is an overload beside the old one, so mid answers 7 without an
  // argument and 4 when given 4. Leaf's own version hides the inherited one and gives 99.
  EXPECT_TRUE(True("leaf:BaseOnly() == 99 and mid:BaseOnly() == 7 and mid:BaseOnly(4) == 4"));
}

TEST_F(ClassTest, NestedClassesAreFieldsOfTheOuterClass) {
  Class<Entity>(env, "Ruvo.Entity").StaticFunction("Kind", [] { return 1; });
  Class<Entity::Config>(env, "Ruvo.Entity.Config")
      .Constructor<>()
      .Field("speed", &Entity::Config::speed);
  Class<Pool::Item>(env, "Ruvo.Pool.Item").Constructor<>();  // before its outer class
  // Registering the outer class must keep the Item already placed under its path; both are used
  // below.
  Class<Pool>(env, "Ruvo.Pool").StaticFunction("Size", [] { return 8; });
  EXPECT_TRUE(True("Ruvo.Entity.Config().speed == 1 and Ruvo.Entity.Kind() == 1"));
  EXPECT_TRUE(
      True("Ruvo.Pool.Size() == 8 and tostring(Ruvo.Pool.Item()):find('Ruvo.Pool.Item') == 1"));
}

TEST_F(ClassTest, PropertiesFieldsAndStatics) {
  Run("leaf.Name = 'hero'; Ruvo.Settings.Volume = 7; Ruvo.Settings.Lang = 'fr'");
  EXPECT_EQ(leaf.name, "hero");
  EXPECT_EQ(Settings::volume, 7);
  EXPECT_EQ(Settings::lang, "fr");
  EXPECT_TRUE(True("leaf.Name == 'hero' and leaf.Id == 42"));
  EXPECT_TRUE(True("Ruvo.Settings.Volume == 7 and Ruvo.Settings.Max == 10"));
  EXPECT_TRUE(True("Ruvo.Settings.Lang == 'fr' and Ruvo.Settings.Version == '1.2'"));
  Settings::volume = 11;  // static fields are read live
  EXPECT_TRUE(True("Ruvo.Settings.Volume == 11"));

  const ErrorCase kRefused[] = {
      {"leaf.Id = 1", "Ruvo.CombatLogic.Leaf.Id is read-only"},
      {"leaf.Name = {}", "Ruvo.CombatLogic.Leaf.Name: bad value (expected string, got table)"},
      {"Ruvo.Settings.Max = 1", "Ruvo.Settings.Max is read-only"},
      {"Ruvo.Settings.Version = '2'", "Ruvo.Settings.Version is read-only"},
      {"Ruvo.Settings.Volume = 'loud'",
       "Ruvo.Settings.Volume: bad value (expected integer, got string)"},
  };
  ExpectErrors(kRefused);
  // The refused assignment must not have reached the C++ constant.
  EXPECT_EQ(Settings::kMax, 10);
}

TEST_F(ClassTest, UnknownMembersAndMisuseAreClearErrors) {
  // The first case includes "test:1:", the chunk name and line, to check that the error points
  // into the script. Messages are compared in part, so the other cases can leave the position out.
  const ErrorCase kCases[] = {
      {"return leaf.Nope", "test:1: Ruvo.CombatLogic.Leaf has no member 'Nope'"},
      {"leaf.Nope = 1", "Ruvo.CombatLogic.Leaf has no member 'Nope'"},
      {"return leaf[1]", "Ruvo.CombatLogic.Leaf has no member of key type integer"},
      {"return leaf[{}]", "has no member of key type table"},
      {"leaf.Who = print", "Ruvo.CombatLogic.Leaf.Who is a method and cannot be assigned"},
      {"return Tag.Make().Nope", "Tag has no member 'Nope'"},  // a class without properties
      {"return Ruvo.Base.Nope", "Ruvo.Base has no member 'Nope'"},
      {"Ruvo.Base.Nope = 1", "Ruvo.Base has no member 'Nope'"},
      {"Ruvo.Base()", "Ruvo.Base has no constructor"},
      {"Ruvo.Base.Who(nil)", "calling Ruvo.Base.Who: self is not a Ruvo.Base (use ':')"},
      {"Ruvo.Base.Who(Tag.Make())", "calling Ruvo.Base.Who: self is not a Ruvo.Base (use ':')"},
      {"leaf.Level(mid)",
       "calling Ruvo.CombatLogic.Leaf.Level: self is not a Ruvo.CombatLogic.Leaf (use ':')"},
      {"setmetatable(leaf, {})", "bad argument #1 to 'setmetatable'"},
      {"setmetatable(Ruvo.Base, {})", "cannot change a protected metatable"},
  };
  ExpectErrors(kCases);
  EXPECT_TRUE(True("Ruvo.Base.Who(leaf) == 'leaf'"));  // methods are reachable from the class
}

TEST_F(ClassTest, RegistrationConflictsThrow) {
  // Leaf is already bound at Ruvo.CombatLogic.Leaf, and one C++ type cannot have a second path.
  EXPECT_THROW(Class<Leaf>(env, "Other.Leaf"), InvalidOperationError);
  EXPECT_THROW((Class<Orphan, Pool>(env, "Ruvo.Orphan")), InvalidOperationError);  // base unbound
  Run("Ruvo.Number = 1; Plain = 2");
  // Pool itself is unbound, so it is the path that causes each of these four errors: a number in
  // the way, a number used as the parent, an empty part, and a path held by another class.
  EXPECT_THROW(Class<Pool>(env, "Ruvo.Number"), InvalidOperationError);
  EXPECT_THROW(Class<Pool>(env, "Plain.Pool"), InvalidOperationError);
  EXPECT_THROW(Class<Pool>(env, "Ruvo..Pool"), InvalidOperationError);
  EXPECT_THROW(Class<Pool>(env, "Ruvo.Base"), InvalidOperationError);
  auto static_who = [] { return 1; };
  // Who is already a method of Base, and a name cannot be both a method and a static function.
  EXPECT_THROW(Class<Base>(env, "Ruvo.Base").StaticFunction("Who", static_who),
               InvalidOperationError);
}

TEST_F(ClassTest, FreeFunctionsAtAPath) {
  Function(env, "Ruvo.Util.Add", [](int a, int b) { return a + b; });
  // A second function at the same path becomes an overload chosen by argument types: (2, 3) gives
  // 5 and ('a', 'b') gives 'ab'.
  Function(env, "Ruvo.Util.Add", [](const std::string& a, const std::string& b) { return a + b; });
  Function(env, "Twice", [](double x) { return 2 * x; });
  // The path leads into a bound class, so the function becomes callable like one of its statics.
  Function(env, "Ruvo.Base.Extra", [] { return "static of Base"; });
  EXPECT_TRUE(True("Ruvo.Util.Add(2, 3) == 5 and Ruvo.Util.Add('a', 'b') == 'ab'"));
  EXPECT_TRUE(True("Twice(1.5) == 3 and Ruvo.Base.Extra() == 'static of Base'"));
}

}  // namespace
}  // namespace ruvo::bind::testing
