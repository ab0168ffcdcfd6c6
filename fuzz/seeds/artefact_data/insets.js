var QUORIN_REALIMG_DATA = {
  objects: {
    "h1-caitao": { f: "h1-caitao.svg", cap: "人面鱼纹彩陶盆", name: "彩陶盆", note: "示意图" },
    jue: { f: "jue.svg", name: "青铜爵" },
    nofile: { cap: "没有图" },
  },
  insets: {
    dayu: [ { sec: 0, ref: "h1-caitao", why: "同一时代" }, { sec: 2.0, ref: "jue" } ],
    xia: [ { sec: "1", ref: "nofile" }, { sec: 1, ref: 7 }, { sec: -1 } ],
  },
};
