/*
 * Runs the graphics-element editor over a copy of the current graph's element list.
 * BeginElementDialog saves the original list, count, index and changed flag, then puts a copy in
 * their place. Commands add, copy, move and remove elements in that copy. EndElementDialog either
 * frees the saved list (OK) or frees the copy and puts everything saved back (cancel). Before any
 * move or exit, ReadElementDialog checks every visible field and only then writes them through
 * gElementDialogCopy, so a refused field blocks the action. FillElementDialog sets d.filling while
 * it writes the controls, so the change notifications it causes are ignored.
 */
#include "element_dialog_logic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graph_elements.h"
#include "memory.h"
#include "messages.h"
#include "problem_settings.h"
#include "resource_ids.h"
#include "string_ids.h"

namespace {

// Windows notification codes the dialog acts on.
constexpr int kEditChange = 0x300;   // EN_CHANGE
constexpr int kComboChange = 1;      // CBN_SELCHANGE

// Field numbers shared by the label, edit and string id helpers: 0 to 2 are the text fields, 3 to
// 9 are the seven doubles of kDoubles in order, then colour, line and steps.
constexpr int kFirstDouble = 3, kLastDouble = 9, kColorField = 10, kLineField = 11, kStepsField = 12;

// Member pointers for fields 3 to 9, indexed by field minus kFirstDouble; for example field 5 maps
// to kDoubles[2], the size.
double GraphicsElement::*const kDoubles[] = {
    &GraphicsElement::x,     &GraphicsElement::y,   &GraphicsElement::size,      &GraphicsElement::radius,
    &GraphicsElement::begin, &GraphicsElement::end, &GraphicsElement::direction,
};
// Member pointers for text fields 0 to 2, in field order.
char *GraphicsElement::*const kTexts[] = {&GraphicsElement::text1, &GraphicsElement::text2, &GraphicsElement::text3};

// Null when there is no current graph or it has no current element; the fill and read paths treat
// null as an empty list.
GraphicsElement *Current() { return gCurrentGraph ? gCurrentGraph->currentElement : nullptr; }

// An empty label means the element kind does not use that field; FillWithElement then hides both
// the label and its edit control.
std::string Label(int kind, int field) {
    const char *text = LoadTextResource(ElementFieldStringId(kind, field));
    return text ? text : "";
}

// Sixteen bytes hold any int32 with its sign (at most 11 characters plus the terminator).
std::string IntText(int32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(v));
    return buffer;
}

// Every control between the arrows and the clipboard buttons.
void ShowAll(DialogControls &c, bool on) {
    for (int id = IDC_ELEMENT_NEXT; id <= IDC_ELEMENT_FILE_NAME; ++id) c.Show(id, on);
}

// Arrow buttons follow the position: at index 0 of 3, Next and Forward are enabled and Previous
// and Back are disabled. rewriteNumber is false while the user types a number, so their text is
// not replaced.
void FillWithElement(ElementDialog &d, const GraphicsElement &e, bool rewriteNumber) {
    DialogControls &c = *d.controls;
    const GraphWindowState *g = d.graph;
    for (int id = IDC_ELEMENT_NEXT; id <= IDC_ELEMENT_KIND; ++id) c.Show(id, true);
    const bool hasNext = g->currentElementIndex + 1 < g->elementCount, hasPrevious = g->currentElementIndex > 0;
    c.Enable(IDC_ELEMENT_NEXT, hasNext);
    c.Enable(IDC_ELEMENT_FORWARD, hasNext);
    c.Enable(IDC_ELEMENT_PREVIOUS, hasPrevious);
    c.Enable(IDC_ELEMENT_BACK, hasPrevious);
    if (rewriteNumber) c.SetText(IDC_ELEMENT_NUMBER, IntText(g->currentElementIndex + 1));
    char count[64];
    const char *format = LoadTextResource(IDS_ELEMENT_COUNT_OF);
    // The resource text is used as the printf format; "of %d" is the fallback when the resource is
    // missing or empty.
    std::snprintf(count, sizeof count, format && *format ? format : "of %d", static_cast<int>(g->elementCount));
    c.SetText(IDC_ELEMENT_COUNT, count);
    // A kind outside the known range is shown, and labelled, as kind 0.
    const int kind = e.kind >= 0 && e.kind < kElementKindCount ? e.kind : 0;
    c.SetComboSelection(IDC_ELEMENT_KIND, kind);
    for (int f = 0; f < kElementFieldCount; ++f) {
        const std::string label = Label(kind, f);
        if (!label.empty()) c.SetText(ElementFieldLabelId(f), label);
        c.Show(ElementFieldLabelId(f), !label.empty());
        c.Show(ElementFieldEditId(f), !label.empty());
    }
    const bool data = kind == kElementData;
    c.Show(IDC_ELEMENT_FILE, data);
    c.Show(IDC_ELEMENT_FILE_NAME, data);
    c.Show(IDC_ELEMENT_TO_CLIPBOARD, true);
    c.Show(IDC_ELEMENT_FROM_CLIPBOARD, true);
    for (int f = 0; f < 3; ++f) c.SetText(ElementFieldEditId(f), e.*kTexts[f] ? e.*kTexts[f] : "");
    // text1 goes both into field 0 and into the file-name row. For a Data element,
    // ReadElementDialog reads field 0 back from the file-name row.
    c.SetText(IDC_ELEMENT_FILE_NAME, e.text1 ? e.text1 : "");
    for (int f = kFirstDouble; f <= kLastDouble; ++f)
        c.SetText(ElementFieldEditId(f), FormatDialogDouble(e.*kDoubles[f - kFirstDouble]));
    c.SetText(ElementFieldEditId(kLineField), IntText(e.line));
    c.SetText(ElementFieldEditId(kStepsField), IntText(e.steps));
}

// With no element, only New and paste from the clipboard stay visible.
void FillEmpty(DialogControls &c) {
    ShowAll(c, false);
    c.Show(IDC_ELEMENT_NEW, true);
    c.Show(IDC_ELEMENT_FROM_CLIPBOARD, true);
}

// Field f refused: its control focused, the message shown.
bool Refuse(ElementDialog &d, int id, int messageId, const std::string &text) {
    // The control is focused before the box and again after it, so the refused field has the focus
    // when the user returns to the dialog.
    d.controls->Focus(id);
    d.controls->Beep();
    ShowErrorBoxFormatted(messageId, text.c_str());
    d.controls->Focus(id);
    return false;
}

// Store before a move: the action is refused when a field is refused.
bool Store(ElementDialog &d) { return ReadElementDialog(d); }

// Looks up the current element again after the list or index changed, then redraws with the number
// rewritten.
void Refill(ElementDialog &d) {
    SeekCurrentElement();
    FillElementDialog(d, true);
}

// The flag goes to AddGraphicsElement: 0 for New and 1 for Copy. Storing first keeps the edits
// made to the element being left.
void AddAndFill(ElementDialog &d, int flag) {
    if (!Store(d)) return;
    AddGraphicsElement(flag);
    Refill(d);
}

// Runs on every edit of the number box. The typed number is clamped into the list: "7" with 5
// elements gives index 4, and "0" or "-3" gives index 0. Passing false keeps the user's text in
// the box.
void GoToNumber(ElementDialog &d) {
    const std::string text = d.controls->Text(IDC_ELEMENT_NUMBER);
    char *end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str()) return;  // a lone sign while typing
    if (!Store(d)) return;
    GraphWindowState *g = d.graph;
    long index = n - 1;
    if (index > g->elementCount - 1) index = g->elementCount - 1;
    if (index < 0) index = 0;
    g->currentElementIndex = static_cast<int32_t>(index);
    SeekCurrentElement();
    FillElementDialog(d, false);
}

}  // namespace

// Label and edit ids step by 2 per field; field 3 is LABEL_FIRST + 6 and EDIT_FIRST + 6.
int ElementFieldLabelId(int field) { return IDC_ELEMENT_LABEL_FIRST + 2 * field; }
int ElementFieldEditId(int field) { return IDC_ELEMENT_EDIT_FIRST + 2 * field; }
// Sixteen string ids are reserved per kind; kind 2, field 5 is kElementLabelStrings + 37.
int ElementFieldStringId(int kind, int field) { return kElementLabelStrings + 16 * kind + field; }

// Returns false, changing nothing, when there is no current graph or the dialog is already open.
bool BeginElementDialog(ElementDialog &d, DialogControls *controls, const ElementDialogHooks &hooks) {
    GraphWindowState *g = gCurrentGraph;
    if (!g || d.open) return false;
    d.controls = controls;
    d.hooks = hooks;
    d.graph = g;
    d.savedList = g->elements;
    d.savedCurrent = g->currentElement;
    d.savedCount = g->elementCount;
    d.savedIndex = g->currentElementIndex;
    d.savedChanged = gProblemChanged;
    // A failed copy ends at that element: the count follows what was copied.
    g->elements = CopyElementList(d.savedList);
    int copied = 0;
    for (GraphicsElement *e = g->elements; e; e = e->next) ++copied;
    g->elementCount = copied;
    // The saved current pointer points into the saved list, not the copy, so it is cleared here
    // and Refill looks the element up again.
    g->currentElement = nullptr;
    d.open = true;
    gElementDialogOpen = 1;
    controls->ClearCombo(IDC_ELEMENT_KIND);
    for (const char *name : kElementKindNames) controls->AddComboString(IDC_ELEMENT_KIND, name);
    // A button whose hook is missing is disabled.
    controls->Enable(IDC_ELEMENT_TO_CLIPBOARD, hooks.copyToClipboard != nullptr);
    controls->Enable(IDC_ELEMENT_FROM_CLIPBOARD, hooks.pasteFromClipboard != nullptr);
    controls->Enable(IDC_ELEMENT_COLOR, hooks.chooseColor != nullptr);
    controls->Enable(IDC_ELEMENT_FILE, hooks.askFileName != nullptr);
    controls->Enable(IDC_ELEMENT_NEW, hooks.askNewKind != nullptr);
    Refill(d);
    return true;
}

void FillElementDialog(ElementDialog &d, bool rewriteNumber) {
    DialogControls &c = *d.controls;
    d.filling = true;
    if (GraphicsElement *e = Current()) {
        LoadElementDialogCopy();
        FillWithElement(d, *e, rewriteNumber);
    } else {
        FillEmpty(c);
    }
    d.filling = false;
    // The preview is repainted after every fill, including an empty one.
    if (d.hooks.repaintPreview) d.hooks.repaintPreview();
}

// Returns true with nothing stored when there is no element or the kind combo is disabled. The
// order is: kind, texts, doubles, integers, and only then any write.
bool ReadElementDialog(ElementDialog &d) {
    DialogControls &c = *d.controls;
    GraphicsElement *current = Current();
    if (!current || !c.Enabled(IDC_ELEMENT_KIND)) return true;
    // Works on a local copy, so a refusal leaves the current element untouched.
    GraphicsElement e = *current;
    const int kind = c.ComboSelection(IDC_ELEMENT_KIND);
    // With no combo selection (-1), the stored kind stays.
    if (kind >= 0 && kind < kElementKindCount) e.kind = kind;
    // Every check first, so that a refused field stores nothing.
    std::string texts[3];
    for (int f = 0; f < 3; ++f) {
        // A Data element's name is in the file-name row the dialog shows.
        const int id = f == 0 && current->kind == kElementData ? IDC_ELEMENT_FILE_NAME : ElementFieldEditId(f);
        texts[f] = c.Text(id);
        if (!DialogTextStorable(texts[f])) return Refuse(d, id, IDS_DIALOG_CONTROL_CHARACTER, "");
    }
    double values[kLastDouble - kFirstDouble + 1];
    for (int f = kFirstDouble; f <= kLastDouble; ++f) {
        const int id = ElementFieldEditId(f);
        const std::string text = c.Text(id);
        double &v = values[f - kFirstDouble];
        // Starts from the stored value, so unchanged text keeps that value bit for bit.
        v = e.*kDoubles[f - kFirstDouble];
        // The shown text of the value keeps its every digit: "%.15lg" would
        // round a value that nobody touched.
        if (text == FormatDialogDouble(v)) continue;
        // ParseDialogFiniteDouble returns 0 on success or the id of the message to show.
        if (const int refused = ParseDialogFiniteDouble(text, &v)) return Refuse(d, id, refused, text);
    }
    int32_t line = e.line, steps = e.steps;
    const std::string lineText = c.Text(ElementFieldEditId(kLineField));
    if (!ParseDialogInt(lineText, &line)) return Refuse(d, ElementFieldEditId(kLineField), IDS_DIALOG_NOT_AN_INTEGER, lineText);
    const std::string stepsText = c.Text(ElementFieldEditId(kStepsField));
    if (!ParseDialogInt(stepsText, &steps))
        return Refuse(d, ElementFieldEditId(kStepsField), IDS_DIALOG_NOT_AN_INTEGER, stepsText);

    gElementDialogCopy = e;
    GraphicsElement &out = gElementDialogCopy;
    // The texts may have changed: their code is compiled again.
    FreeAndNull(out.code1);
    FreeAndNull(out.code2);
    FreeAndNull(out.code3);
    for (int f = 0; f < 3; ++f) {
        char *&slot = out.*kTexts[f];
        // A text equal to the stored one keeps its buffer; every other slot is freed and copied
        // again.
        if (slot && texts[f] == slot) continue;
        FreeAndNull(slot);
        SetNonEmptyStringCopy(slot, texts[f].c_str());
    }
    for (int f = kFirstDouble; f <= kLastDouble; ++f) out.*kDoubles[f - kFirstDouble] = values[f - kFirstDouble];
    out.line = line;
    out.steps = steps;
    out.color = current->color;  // the chooser edits the element itself
    StoreElementDialogCopy();
    return true;
}

// Returns 1 for OK, 0 for cancel and -1 to keep the dialog open.
int ElementDialogCommand(ElementDialog &d, int id, int notification) {
    GraphWindowState *g = d.graph;
    gCurrentGraph = g;  // the list operations work on it
    switch (id) {
    case IDC_ELEMENT_NEXT:
        // Each move stores first; a refused field leaves the index where it was.
        if (g->currentElementIndex < g->elementCount - 1 && Store(d)) {
            ++g->currentElementIndex;
            Refill(d);
        }
        break;
    case IDC_ELEMENT_PREVIOUS:
        if (g->currentElementIndex > 0 && Store(d)) {
            --g->currentElementIndex;
            Refill(d);
        }
        break;
    case IDC_ELEMENT_BACK:
        // Back and Forward move the element itself within the list; the dialog refills only if the
        // move succeeded.
        if (g->currentElementIndex > 0 && Store(d) && MoveElementBack()) Refill(d);
        break;
    case IDC_ELEMENT_FORWARD:
        if (g->currentElementIndex < g->elementCount - 1 && Store(d) && MoveElementForward()) Refill(d);
        break;
    case IDC_ELEMENT_NEW:
        // A new element is added only when askNewKind returns 1.
        if (d.hooks.askNewKind && d.hooks.askNewKind() == 1) AddAndFill(d, 0);
        break;
    case IDC_ELEMENT_COPY: AddAndFill(d, 1); break;
    case IDC_ELEMENT_REMOVE:
        // Remove and Erase all do not store first, so unsaved edits to the elements removed are
        // dropped.
        RemoveCurrentElement();
        Refill(d);
        break;
    case IDC_ELEMENT_ERASE_ALL:
        FreeGraphicsElements(g);
        Refill(d);
        break;
    case IDC_ELEMENT_NUMBER:
        // Only edits made by the user navigate, not those caused by a fill.
        if (notification == kEditChange && !d.filling) GoToNumber(d);
        break;
    case IDC_ELEMENT_KIND:
        if (notification == kComboChange && !d.filling) {
            // A new kind is stored with the current fields and the dialog refills with that kind's
            // rows. If storing is refused, the combo goes back to the stored kind, with filling
            // set so that this change is not handled again.
            if (Store(d)) {
                FillElementDialog(d, true);
            } else if (GraphicsElement *e = Current()) {
                d.filling = true;
                d.controls->SetComboSelection(IDC_ELEMENT_KIND, e->kind);
                d.filling = false;
            }
        }
        break;
    case IDC_ELEMENT_FILE:
        if (d.hooks.askFileName) {
            // The chosen name only changes the row; it is stored at the next Store.
            std::string name = d.controls->Text(IDC_ELEMENT_FILE_NAME);
            if (d.hooks.askFileName(&name)) d.controls->SetText(IDC_ELEMENT_FILE_NAME, name);
        }
        break;
    case IDC_ELEMENT_COLOR:
        // The colour chooser edits the element directly and needs no Store.
        if (GraphicsElement *e = Current())
            if (d.hooks.chooseColor && d.hooks.chooseColor(&e->color) && d.hooks.repaintPreview)
                d.hooks.repaintPreview();
        break;
    case IDC_ELEMENT_TO_CLIPBOARD:
        if (GraphicsElement *e = Current())
            if (d.hooks.copyToClipboard && Store(d)) d.hooks.copyToClipboard(e);
        break;
    case IDC_ELEMENT_FROM_CLIPBOARD:
        // The pasted element goes after the current one and becomes current.
        if (d.hooks.pasteFromClipboard && Store(d) && d.hooks.pasteFromClipboard()) Refill(d);
        break;
    case kElementOk:
        // A refused Store keeps the dialog open by falling through to -1.
        if (!Store(d)) break;
        gProblemChanged = 1;
        return 1;
    case kElementCancel:  // and the close box
        return 0;
    case kElementHelpButton:
        if (d.hooks.showHelp) d.hooks.showHelp(kElementDialogHelp);
        break;
    default: break;
    }
    return -1;
}

// A nonzero ok keeps the edited copy; zero restores the saved list, count, index and changed flag.
// Nothing happens when the dialog is not open.
void EndElementDialog(ElementDialog &d, int ok) {
    if (!d.open) return;
    GraphWindowState *g = d.graph;
    if (ok) {
        FreeElementList(d.savedList);
    } else {
        FreeElementList(g->elements);
        g->elements = d.savedList;
        g->elementCount = d.savedCount;
        g->currentElementIndex = d.savedIndex;
        gProblemChanged = d.savedChanged;
    }
    g->currentElement = nullptr;
    d.savedList = d.savedCurrent = nullptr;
    d.open = false;
    gElementDialogOpen = 0;
    // SeekCurrentElement works on gCurrentGraph, so g is made current for the call and the
    // previous graph is restored after it.
    GraphWindowState *saved = gCurrentGraph;
    gCurrentGraph = g;
    SeekCurrentElement();
    gCurrentGraph = saved;
}
