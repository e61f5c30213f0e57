#include "server/todo/todo_system.h"

// The ToDo module is not built yet: it handles nothing and writes no block.

void ToDoSystem::Load() {}

void ToDoSystem::Save() {}

int ToDoSystem::HandleRequest(const std::string&, RequestInfo&) { return 0; }

void ToDoSystem::WriteListBlock1(std::string&, const std::string&) {}

void ToDoSystem::WriteListBlock2(std::string&, const std::string&) {}

void ToDoSystem::WriteEntryFormBlock1(std::string&, const std::string&) {}

void ToDoSystem::WriteEntryFormBlock2(std::string&, const std::string&) {}
