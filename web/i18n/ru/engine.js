// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "Классический движок редактора (вкл./выкл.)",
  "New editor engine on (undo history restarts)": "Новый движок редактора включён (история отмены начинается заново)",
  "Classic editor engine on (undo history restarts)": "Классический движок редактора включён (история отмены начинается заново)",
  "Untitled": "Без имени",
};
