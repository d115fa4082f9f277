// The whole job without a mouse and with a screen reader: access keys and menus through key
// events, the help window's keys, Esc in the console, and what a screen reader gets through
// QAccessible (names, roles, label relations, the event that announces a result).
//
// The events are caught as a platform's bridge to the screen reader receives them: a bridge
// plugin linked into this test, which Qt loads like the real ones.
#define QT_STATICPLUGIN

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QtPlugin>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/mainwindow.h"
#include "gui/consolewindow.h"
#include "gui/helpwindow.h"
#include "gui/placement.h"
#include "ui_mainwindow.h"
#include "ui_consolewindow.h"
#include "ui_helpwindow.h"
#include "ui_support.h"

using namespace testing_support;

namespace {

struct TValueChange {
    QObject* object;
    QString value;
};

std::vector<TValueChange>& ValueChanges() {
    static std::vector<TValueChange> changes;
    return changes;
}

// The values announced for one object (the lists announce theirs too).
std::vector<std::string> ValuesOf(QObject* object) {
    std::vector<std::string> values;
    for (const TValueChange& change : ValueChanges()) {
        if (change.object == object) values.push_back(change.value.toUtf8().toStdString());
    }
    return values;
}

class TRecordingBridge final : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override {
        if (event->type() == QAccessible::ValueChanged) {
            ValueChanges().push_back({event->object(), static_cast<QAccessibleValueChangeEvent*>(event)->value().toString()});
        }
    }
};

}  // namespace

class TRecordingBridgePlugin final : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "support/recording_bridge.json")

public:
    QAccessibleBridge* create(const QString&) override { return new TRecordingBridge; }
};

Q_IMPORT_PLUGIN(TRecordingBridgePlugin)

namespace {

std::string U8(const QString& s) { return s.toUtf8().toStdString(); }

Ui::TfKalvores& Main() { return fKalvores->Form(); }
Ui::TfHelp& Help() { return fHelp->Form(); }
Ui::TfDownload& Console() { return fDownload->Form(); }

// A key pressed as the user presses it: to the widget that has the focus, shortcuts first.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window takes the keys";
    QTest::keyClick(target, key, modifiers);
}

QString Accessible(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(text) : QStringLiteral("(no interface)");
}

// The main window of a start with the sample rates, active, the focus where the program puts it.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile("kalvores.txt", ReadFile(DistFile("kalvores.txt")));
        program = std::make_unique<TProgram>(kalvores::TNumberFormat::French());
        ASSERT_TRUE(dialogs.reports.empty()) << dialogs.reports.front().text;
        ShowInFront(fKalvores);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fKalvores, kHangMs));
        ValueChanges().clear();
    }

    TTempDir dir;
    TDialogRecorder dialogs;
    std::unique_ptr<TProgram> program;
};

// ---- The conversion panel

TEST_F(Keyboard, TheWholeConversionFromTheKeyboardAlone) {
    EXPECT_EQ(QApplication::focusWidget(), Main().edDepart) << "the amount box takes the focus first";

    // Alt+D reaches the departure list; its keys choose the currency as a drop-down list's do.
    Press(Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), Main().cobDepart);
    struct TListKey {
        Qt::Key key;
        const char* chosen;
    };
    // One letter only per list: a second one typed soon after would extend the search ("JG"), one
    // typed later would start a new one, and the test must not depend on which.
    for (const TListKey& k : std::vector<TListKey>{{Qt::Key_End, "CZK"}, {Qt::Key_Home, "EUR"},
                                                   {Qt::Key_Down, "USD"}, {Qt::Key_Down, "GBP"},
                                                   {Qt::Key_Down, "CHF"}, {Qt::Key_Up, "GBP"},
                                                   {Qt::Key_Home, "EUR"}, {Qt::Key_G, "GBP"}}) {
        Press(k.key);
        EXPECT_EQ(U8(Main().cobDepart->currentText()), k.chosen) << "after key " << k.key;
    }
    // Tab goes back into the designed order.
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Main().edDepart);

    Press(Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), Main().cobArrivee);
    Press(Qt::Key_J);
    EXPECT_EQ(U8(Main().cobArrivee->currentText()), "JPY");
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Main().edDepart);

    // Alt+M reaches the amount box too; type, Enter.
    Press(Qt::Key_R, Qt::AltModifier);
    Press(Qt::Key_M, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), Main().edDepart);
    QTest::keyClicks(Main().edDepart, QStringLiteral("100"));
    Press(Qt::Key_Return);
    ASSERT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(dialogs.reports.empty()) << dialogs.reports.front().text;

    // The result was announced, and can be reached and read: (1 / 0.8636) x 100 x 126.8.
    EXPECT_EQ(ValuesOf(Main().edArrivee), std::vector<std::string>{"14 682,72"});
    Press(Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), Main().edArrivee);
    QAccessibleInterface* result = QAccessible::queryAccessibleInterface(Main().edArrivee);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->textInterface(), nullptr);
    EXPECT_EQ(U8(result->textInterface()->text(0, result->textInterface()->characterCount())), "14 682,72");
    EXPECT_TRUE(result->state().readOnly);
    EXPECT_TRUE(result->state().focused);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(QApplication::focusWidget() == Main().edDepart || QApplication::focusWidget() == Main().btCalc)
        << "Tab from the result leads back to the amount box and the button";

    // A refused conversion writes no result and announces none.
    Main().edDepart->setFocus();
    Main().edDepart->clear();
    Press(Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(ValuesOf(Main().edArrivee).size(), 1U);
}

// Tab from the amount box reaches "Calculer"; there Return and the keypad's Enter press it, as
// Space does.
TEST_F(Keyboard, EnterOnAFocusedCalculerConverts) {
    struct TKey {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const TKey& k : std::vector<TKey>{{"Return", Qt::Key_Return, Qt::NoModifier},
                                           {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                                           {"Space", Qt::Key_Space, Qt::NoModifier}}) {
        SCOPED_TRACE(k.what);
        Main().edDepart->setFocus();
        Main().edDepart->setText(QStringLiteral("100"));
        ASSERT_EQ(Main().edArrivee->text(), QString());
        Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Main().btCalc);
        Press(k.key, k.modifiers);
        EXPECT_EQ(U8(Main().edArrivee->text()), "113,29");  // (1 / 1) x 100 x 1.1329
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_TRUE(dialogs.reports.empty());
        Main().edDepart->clear();
    }
}

// The keypad's decimal key types the user's decimal separator, whichever of "." and "," the
// keypad gives; the main keyboard's keys type what they show, so a "." under French settings is
// still refused by the conversion.
TEST_F(Keyboard, TheKeypadsDecimalKeyTypesTheUsersDecimalSeparator) {
    struct TCase {
        const char* what;
        kalvores::TNumberFormat format;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;   // "1", the key, "5"
        const char* result;  // after Calculer, EUR to USD at 1.1329; empty: refused
    };
    const auto french = kalvores::TNumberFormat::French();
    const auto english = kalvores::TNumberFormat::English();
    const std::vector<TCase> cases = {
        {"French, keypad's .", french, Qt::Key_Period, Qt::KeypadModifier, "1,5", "1,70"},
        {"French, keypad's ,", french, Qt::Key_Comma, Qt::KeypadModifier, "1,5", "1,70"},
        {"French, main .", french, Qt::Key_Period, Qt::NoModifier, "1.5", ""},
        {"French, main ,", french, Qt::Key_Comma, Qt::NoModifier, "1,5", "1,70"},
        {"English, keypad's .", english, Qt::Key_Period, Qt::KeypadModifier, "1.5", "1.70"},
        {"English, keypad's ,", english, Qt::Key_Comma, Qt::KeypadModifier, "1.5", "1.70"},
        {"English, main ,", english, Qt::Key_Comma, Qt::NoModifier, "1,5", ""},
        {"English, main .", english, Qt::Key_Period, Qt::NoModifier, "1.5", "1.70"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        fKalvores->SetNumberFormat(c.format);
        dialogs.reports.clear();
        Main().edDepart->clear();
        Main().edDepart->setFocus();
        Press(Qt::Key_1);
        Press(c.key, c.modifiers);
        Press(Qt::Key_5, c.modifiers);
        EXPECT_EQ(U8(Main().edDepart->text()), c.typed);
        Press(Qt::Key_Return);
        EXPECT_EQ(U8(Main().edArrivee->text()), c.result);
        EXPECT_EQ(dialogs.reports.size(), *c.result ? 0U : 1U) << "a refused figure is reported";
    }
    // Over a selection, the separator replaces it as a typed key does.
    fKalvores->SetNumberFormat(french);
    Main().edDepart->setText(QStringLiteral("12"));
    Main().edDepart->selectAll();
    Press(Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(U8(Main().edDepart->text()), ",");
}

TEST_F(Keyboard, CaptionsLabelTheirControlsForAScreenReader) {
    struct TCaption {
        QLabel* label;
        QWidget* control;
        const char* caption;  // as the screen reader says it
        QKeyCombination key;
    };
    const std::vector<TCaption> captions = {
        {Main().Label3, Main().cobDepart, "Devise de départ", Qt::ALT | Qt::Key_D},
        {Main().Label4, Main().edDepart, "Montant", Qt::ALT | Qt::Key_M},
        {Main().Label5, Main().cobArrivee, "Devise d'arrivée", Qt::ALT | Qt::Key_R},
        {Main().Label6, Main().edArrivee, "Montant", Qt::ALT | Qt::Key_N},
    };
    for (const TCaption& c : captions) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        EXPECT_EQ(c.label->buddy(), c.control);
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(c.label);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(label->role(), QAccessible::StaticText);
        EXPECT_EQ(U8(label->text(QAccessible::Name)), c.caption);
        // The relation both ways: the label labels the control, the control is labelled by it.
        const auto labelled = label->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled[0].first->object(), c.control);
        bool labelFound = false;
        for (const auto& [other, relation] : control->relations(QAccessible::Label)) {
            labelFound = labelFound || other->object() == c.label;
        }
        EXPECT_TRUE(labelFound) << "the control does not name its label";
        EXPECT_EQ(QKeySequence::mnemonic(c.label->text()), QKeySequence(c.key));
        // The access key reaches the control.
        fKalvores->setFocus();
        Press(c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(QApplication::focusWidget(), c.control);
    }
    // All the window's access keys differ: the menu titles' too.
    std::set<int> keys;
    for (const TCaption& c : captions) keys.insert(QKeySequence::mnemonic(c.label->text())[0].toCombined());
    for (QAction* title : Main().mMenu->actions()) keys.insert(QKeySequence::mnemonic(title->text())[0].toCombined());
    EXPECT_EQ(keys.size(), captions.size() + Main().mMenu->actions().size());
}

TEST_F(Keyboard, ControlsCarryFrenchNamesAndTheirRoles) {
    struct TNamed {
        QWidget* widget;
        QAccessible::Role role;
        const char* name;
    };
    const std::vector<TNamed> named = {
        {Main().grKalvores1, QAccessible::Table, "Devises principales"},
        {Main().grKalvores2, QAccessible::Table, "Autres devises"},
        {Main().edDepart, QAccessible::EditableText, "Montant de départ"},
        {Main().edArrivee, QAccessible::EditableText, "Montant d'arrivée"},
        {Help().memoHelp, QAccessible::EditableText, "Texte de l'aide"},
        {Console().memoCmd, QAccessible::EditableText, "Messages du téléchargement"},
        {Main().btCalc, QAccessible::Button, "Calculer"},
        {Help().btClose, QAccessible::Button, "Fermer"},
        {fKalvores, QAccessible::Window, "Cours de change"},
        {fHelp, QAccessible::Window, "Aide \"Kalvores\""},
        {fDownload, QAccessible::Window, "Console de mise-à-jour - Cours de change"},
    };
    for (const TNamed& n : named) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(n.widget);
        ASSERT_NE(iface, nullptr) << n.name;
        EXPECT_EQ(iface->role(), n.role) << n.name;
        EXPECT_EQ(U8(iface->text(QAccessible::Name)), n.name);
    }
    // The lists: their value is the chosen code; the name that Windows' screen readers get is the
    // caption (on Linux the label relation above gives it).
    for (const auto& [list, name] : std::vector<std::pair<QComboBox*, const char*>>{
             {Main().cobDepart, "Devise de départ"}, {Main().cobArrivee, "Devise d'arrivée"}}) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::ComboBox);
        EXPECT_EQ(U8(Accessible(list, QAccessible::Value)), U8(list->currentText()));
        EXPECT_EQ(U8(list->accessibleName()), name);
    }
    // The captions on screen are unchanged but for the access-key markers.
    EXPECT_EQ(U8(fDownload->windowTitle()), "Cours de change");
    EXPECT_EQ(U8(fKalvores->windowTitle()), "Cours de change");
    EXPECT_EQ(U8(Main().Label3->text()), "&Devise de départ");
    EXPECT_EQ(U8(Main().Label6->text()), "Mo&ntant");
}

// The tables' names say what each holds in every order: the principal currencies and the others
// in the default order, else which places of the order.
TEST_F(Keyboard, TheTablesNamesHoldInEveryOrder) {
    struct TOrder {
        QAction* item;
        const char* left;
        const char* right;
    };
    const std::vector<TOrder> orders = {
        {Main().mOptionsSortDevise, "Devises 1 à 16, tri par devise", "Devises 17 à 31, tri par devise"},
        {Main().mOptionsSortCurrency, "Devises 1 à 16, tri par monnaie", "Devises 17 à 31, tri par monnaie"},
        {Main().mOptionsSortCountry, "Devises 1 à 16, tri par pays", "Devises 17 à 31, tri par pays"},
        {Main().mOptionsSortDefault, "Devises principales", "Autres devises"},
    };
    for (const TOrder& o : orders) {
        SCOPED_TRACE(U8(o.item->text()));
        o.item->trigger();
        EXPECT_EQ(U8(Accessible(Main().grKalvores1, QAccessible::Name)), o.left);
        EXPECT_EQ(U8(Accessible(Main().grKalvores2, QAccessible::Name)), o.right);
    }
    // Where a file lacks principal currencies, the default order's first table holds others too.
    program.reset();
    const auto line = [](const std::string& code, const std::string& name, const std::string& rate) {
        return code + " " + name + std::string(26 - name.size(), ' ') + rate + "\r\n";
    };
    WriteFile("kalvores.txt", "05.03.2019\r\n\r\n" + line("USD", "Dollar", "1,1329") + line("BGN", "Lev", "1,9558"));
    program = std::make_unique<TProgram>(kalvores::TNumberFormat::French());
    EXPECT_EQ(U8(Accessible(Main().grKalvores1, QAccessible::Name)), "Devises 1 à 2, tri par défaut");
    EXPECT_EQ(U8(Accessible(Main().grKalvores2, QAccessible::Name)), "Aucune devise");
}

// What a screen reader finds under each window: every pane and group named, and no relation that
// makes a control the controller of a whole window (Qt derives those from signal connections).
TEST_F(Keyboard, TheAccessibilityTreeHoldsNoNamelessPaneNorAControllerOfAWindow) {
    for (QWidget* window : std::initializer_list<QWidget*>{fKalvores, fDownload, fHelp}) {
        std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
        while (!pending.empty()) {
            QAccessibleInterface* node = pending.back();
            pending.pop_back();
            ASSERT_NE(node, nullptr);
            const std::string what = node->object() ? node->object()->objectName().toStdString() : "?";
            const QAccessible::Role role = node->role();
            // (Qt's own inner parts of a scroll area are left aside.)
            const bool ours = node->object() != nullptr && !node->object()->objectName().startsWith(QLatin1String("qt_"));
            if (ours && (role == QAccessible::Pane || role == QAccessible::Grouping || role == QAccessible::Client)) {
                if (node->object() != window) {
                    EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << "a nameless pane: " << what;
                }
            }
            for (const auto& [other, relation] : node->relations(QAccessible::Controlled)) {
                EXPECT_NE(other->role(), QAccessible::Window) << what << " controls a window";
            }
            // A table's cells are many and hold nothing of the sort.
            if (role == QAccessible::Table) continue;
            for (int i = 0; i < node->childCount(); ++i) pending.push_back(node->child(i));
        }
    }
}

// ---- The menus

TEST_F(Keyboard, EveryMenuOpensByItsAccessKeyAndItsItemsByTheirLetters) {
    struct TTitle {
        Qt::Key key;
        QMenu* menu;
    };
    for (const TTitle& t : std::vector<TTitle>{
             {Qt::Key_F, Main().mFile}, {Qt::Key_O, Main().mOptions}, {Qt::Key_A, Main().mHelp}}) {
        Press(t.key, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.menu->isVisible(); }, kHangMs)) << U8(t.menu->objectName());
        EXPECT_EQ(QApplication::activePopupWidget(), t.menu);
        EXPECT_EQ(Main().mMenu->activeAction(), t.menu->menuAction()) << "the title is the current one";
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !t.menu->isVisible(); }, kHangMs));
    }

    // Each item has a letter, none twice in one menu.
    for (QMenu* menu : {Main().mFile, Main().mOptions, Main().mOptionsSort, Main().mHelp}) {
        std::set<int> letters;
        int items = 0;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            ++items;
            const QKeySequence letter = QKeySequence::mnemonic(item->text());
            EXPECT_FALSE(letter.isEmpty()) << U8(item->text());
            if (!letter.isEmpty()) letters.insert(letter[0].toCombined());
        }
        EXPECT_EQ(letters.size(), static_cast<std::size_t>(items)) << U8(menu->objectName());
    }

    // The letters open the submenu and run the items: Options > Tri > Devise, then Monnaie.
    struct TPath {
        std::vector<Qt::Key> keys;
        const char* sortKey;
    };
    for (const TPath& p : std::vector<TPath>{{{Qt::Key_T, Qt::Key_V}, "devise"}, {{Qt::Key_T, Qt::Key_M}, "currency"},
                                             {{Qt::Key_T, Qt::Key_P}, "country"}, {{Qt::Key_T, Qt::Key_D}, "default"}}) {
        Press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return Main().mOptions->isVisible(); }, kHangMs));
        Press(p.keys[0]);
        ASSERT_TRUE(QTest::qWaitFor([] { return Main().mOptionsSort->isVisible(); }, kHangMs));
        Press(p.keys[1]);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kHangMs));
        EXPECT_EQ(fKalvores->SortKeyText(), p.sortKey);
    }
    for (Qt::Key letter : {Qt::Key_L, Qt::Key_C}) {
        QAction* item = letter == Qt::Key_L ? Main().mOptionsSelLimit : Main().mOptionsConsole;
        const bool before = item->isChecked();
        Press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return Main().mOptions->isVisible(); }, kHangMs));
        Press(letter);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kHangMs));
        EXPECT_NE(item->isChecked(), before) << U8(item->text());
    }
    // Aide > Info, then Aide > Aide.
    Press(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return Main().mHelp->isVisible(); }, kHangMs));
    Press(Qt::Key_I);
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_EQ(dialogs.messages[0].text, AboutText());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kHangMs));
    Press(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return Main().mHelp->isVisible(); }, kHangMs));
    Press(Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([] { return fHelp->isVisible(); }, kHangMs));
}

TEST_F(Keyboard, AltAloneMakesTheFirstTitleCurrent) {
    Press(Qt::Key_Alt);
    EXPECT_EQ(Main().mMenu->activeAction(), Main().mFile->menuAction());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opens yet";
    Press(Qt::Key_Right);
    EXPECT_EQ(Main().mMenu->activeAction(), Main().mOptions->menuAction());
    Press(Qt::Key_Escape);
    EXPECT_EQ(Main().mMenu->activeAction(), nullptr);
}

// ---- The help window and the console

TEST_F(Keyboard, TheHelpTextScrollsToItsEndAndEscClosesTheWindow) {
    Main().mHelpHelp->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs));
    QPlainTextEdit* memo = Help().memoHelp;
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->pageStep()) << "the text is longer than its box";
    EXPECT_EQ(QApplication::focusWidget(), Help().btClose);
    EXPECT_EQ(bar->value(), 0);

    struct TScroll {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;  // -1: the end
    };
    const int page = bar->pageStep();
    const std::vector<TScroll> steps = {
        {Qt::Key_Down, Qt::NoModifier, 1},       {Qt::Key_Down, Qt::NoModifier, 2},
        {Qt::Key_Up, Qt::NoModifier, 1},         {Qt::Key_PageDown, Qt::NoModifier, 1 + page},
        {Qt::Key_PageUp, Qt::NoModifier, 1},     {Qt::Key_End, Qt::ControlModifier, -1},
        {Qt::Key_Home, Qt::ControlModifier, 0},  {Qt::Key_PageDown, Qt::NoModifier, page},
    };
    for (const TScroll& s : steps) {
        Press(s.key, s.modifiers);
        EXPECT_EQ(bar->value(), s.expected < 0 ? bar->maximum() : s.expected) << "after key " << s.key;
    }
    // Page after page reaches the end, where the last line is in view.
    for (int i = 0; i < 80 && bar->value() < bar->maximum(); ++i) Press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QTextBlock last = memo->document()->lastBlock();
    EXPECT_FALSE(last.text().isEmpty());
    QTextCursor end(last);
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect endRect = memo->cursorRect(end);
    EXPECT_TRUE(memo->viewport()->rect().contains(endRect.center())) << "the end of the text is not in view";
    EXPECT_EQ(QApplication::focusWidget(), Help().btClose) << "the text never takes the focus";
    EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus);

    Press(Qt::Key_Escape);
    EXPECT_FALSE(fHelp->isVisible());
    EXPECT_TRUE(fKalvores->isVisible());
    // Shown again, the text is the same 80 lines.
    Main().mHelpHelp->trigger();
    EXPECT_EQ(memo->blockCount(), 80);
}

// F1 opens the help window from each window of the program and never closes it; the menu item
// shows its text alone, with no key beside it.
TEST_F(Keyboard, F1OpensTheHelpWindowFromEveryWindow) {
    EXPECT_EQ(Main().mHelpHelp->shortcut(), QKeySequence());
    EXPECT_FALSE(Main().mHelpHelp->text().contains(QLatin1Char('\t')));

    Press(Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs));
    EXPECT_EQ(Help().memoHelp->blockCount(), 80);
    Press(Qt::Key_F1);
    EXPECT_TRUE(fHelp->isVisible()) << "a second F1 keeps the help in view";

    // From the console, and from the main window again after "Fermer".
    for (QWidget* from : std::initializer_list<QWidget*>{fDownload, fKalvores}) {
        SCOPED_TRACE(U8(from->objectName()));
        Press(Qt::Key_Escape);
        ASSERT_FALSE(fHelp->isVisible());
        ShowInFront(from);
        ASSERT_TRUE(QTest::qWaitForWindowActive(from, kHangMs));
        Press(Qt::Key_F1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fHelp, kHangMs));
    }
    EXPECT_TRUE(dialogs.reports.empty());
}

TEST_F(Keyboard, EscClosesTheConsoleFromItsTextAndFromFermer) {
    for (QWidget* focus : std::initializer_list<QWidget*>{Console().memoCmd, Console().btClose}) {
        ShowInFront(fDownload);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fDownload, kHangMs));
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(fDownload->isVisible()) << U8(focus->objectName());
        EXPECT_TRUE(fKalvores->isVisible());
    }
}

}  // namespace

#include "ui_keyboard_test.moc"
