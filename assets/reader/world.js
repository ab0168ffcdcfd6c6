// What happened in the rest of the world at the time of each lesson.
var QUORIN_WORLD = {
  shihuang: [
    {
      t: "公元前三世纪",
      c: "秦统一六国，建立第一个统一的中央集权王朝。",
      w: [
        { r: "罗马", w: "罗马与迦太基进行布匿战争。" },
        { r: "印度", w: "孔雀王朝的阿育王弘扬佛法。" },
      ],
    },
  ],
};
