var QUORIN_ZI_THEME = { a: "学" ;
