var QUORIN_WORLD = {
  a: [ { t: "前500年", c: "孔子,note:讲学", w: [] } ],
};
