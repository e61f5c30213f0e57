/*
 * Binds each custom tag of the settings to a slot number and to the function that writes its HTML
 * block. Each writer only forwards the page name to the matching module or portal member, and
 * To-Do list 1 also gets the portal's icon folder link. The table's order is the order the
 * settings are read, not slot order, which is why WriterForSlot searches it.
 */
#include "server/portal/custom_tags.h"

#include "server/portal/portal.h"

namespace {

void ToDoList1(Portal& p, std::string& out, const std::string& page) {
  p.todo.WriteListBlock1(out, page, p.iconFolderLink);
}
void ToDoList2(Portal& p, std::string& out, const std::string& page) { p.todo.WriteListBlock2(out, page); }
void ToDoForm1(Portal& p, std::string& out, const std::string& page) { p.todo.WriteEntryFormBlock1(out, page); }
void ToDoForm2(Portal& p, std::string& out, const std::string& page) { p.todo.WriteEntryFormBlock2(out, page); }
void PassLogin(Portal& p, std::string& out, const std::string& page) { p.pass.WriteLoginBlock(out, page); }
void MemoList(Portal& p, std::string& out, const std::string& page) { p.memo.WriteMemoListBlock(out, page); }
void MemoForm(Portal& p, std::string& out, const std::string& page) { p.memo.WriteMemoFormBlock(out, page); }
void Search(Portal& p, std::string& out, const std::string& page) { p.search.WriteSearchBlock(out, page); }
void StopLink(Portal& p, std::string& out, const std::string& page) { p.WriteEndSystemLink(out, page); }
void Week(Portal& p, std::string& out, const std::string& page) { p.week.WriteWeekBlock(out, page); }
void Month1(Portal& p, std::string& out, const std::string& page) { p.cale.WriteMonthBlock(out, page, MonthStyle::MONTH_SHOW1); }
void Month2(Portal& p, std::string& out, const std::string& page) { p.cale.WriteMonthBlock(out, page, MonthStyle::MONTH_SHOW2); }

}  // namespace

const TagSlot kTagSlots[15] = {
    {"QUINTABELLE", 0, nullptr},
    {"TODO_SHOW1", 1, ToDoList1},
    {"TODO_SHOW2", 13, ToDoList2},
    {"TODO_WRITE1", 2, ToDoForm1},
    {"TODO_WRITE2", 14, ToDoForm2},
    {"PASS_SHOW", 3, PassLogin},
    {"PASS_ROOT", 4, nullptr},
    {"MEMO_SHOW", 5, MemoList},
    {"MEMO_WRITE", 6, MemoForm},
    {"MEMO_SEARCH", 7, Search},
    {"LINK_SHOW", 8, nullptr},
    {"ENDSYSTEM", 9, StopLink},
    {"WEEK_SHOW1", 10, Week},
    {"MONTH_SHOW1", 11, Month1},
    {"MONTH_SHOW2", 12, Month2},
};

BlockWriter WriterForSlot(int slot) {
  // A linear search over the 15 entries; an unknown slot and a writerless slot both give nullptr.
  for (const TagSlot& s : kTagSlots)
    if (s.slot == slot) return s.writer;
  return nullptr;
}
