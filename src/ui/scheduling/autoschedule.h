#pragma once

class QWidget;

// The Tools menu's automatic schedulers, each with the status dialog while it works. Each returns
// true when it changed classes or students; the data module announces the changes.
bool AutoSchedulebyRequirements(QWidget* owner);
bool AssignRoomstoClasses(QWidget* owner);
bool AssignInstructorstoClasses(QWidget* owner);
bool AssignStudentstoGroups(QWidget* owner);
