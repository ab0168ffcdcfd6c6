var QUORIN_REALIMG_DATA = {
  objects: {
    slip: { f: "slip.svg", cap: "竹简" },
    lost: { f: "lost.svg", cap: "丢失的图" },
    blank: { cap: "没有图" },
  },
  insets: {
    a: [
      { sec: 0, ref: "slip" },
      { sec: 0, ref: "lost" },
      { sec: 9, ref: "slip" },
      { sec: 1, ref: "nothing" },
      { sec: 2, ref: "blank" },
    ],
    nobody: [ { sec: 0, ref: "slip" } ],
  },
};
