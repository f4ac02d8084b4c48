// Texts of this area in this language: English text -> translation.
export default {};
