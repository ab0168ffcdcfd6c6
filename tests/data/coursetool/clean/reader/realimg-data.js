var QUORIN_REALIMG_DATA = {
  objects: { slip: { f: "slip.svg", cap: "竹简", note: "示意图。" } },
  insets: { a: [ { sec: 0, ref: "slip", why: "书写的样子。" } ] },
};
