select * from "Group" where 1=1 -- comment
/* block */