#pragma once

// The columns of the result trees. Hidden columns carry decimal texts that the
// views read back.
namespace LeftColumn {
constexpr int Name = 0;        // name, check box, icon
constexpr int Id = 1;          // entry id of the folder (File List: category or extension id)
constexpr int Parent = 2;      // parent id
constexpr int Check = 5;       // check code last applied: "0" unchecked, "1" checked, "2" partly
constexpr int List = 6;        // "1" Classic, "2" File List, "3" Deleted List
constexpr int Level = 7;       // File List: "0" root, "1" category, "2" extension; filter marks
constexpr int FileSystem = 8;  // file-system code of the entries below the row
}

namespace RightColumn {
constexpr int Name = 0;
constexpr int Type = 1;
constexpr int Id = 2;
constexpr int Parent = 3;
constexpr int Size = 4;
constexpr int Created = 7;
constexpr int Modified = 8;
constexpr int Check = 11;
constexpr int CreatedSort = 12;
constexpr int ModifiedSort = 13;
constexpr int Bytes = 14;
constexpr int FileSystem = 15;
}

// Check codes of rows and thumbnail items (note the order, unlike Qt's states).
namespace CheckCode {
constexpr int Unchecked = 0;
constexpr int Checked = 1;
constexpr int Partly = 2;
}
