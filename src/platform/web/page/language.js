// The page's two languages: the texts the script writes (the fixed labels
// are in the page itself, in both), the examples' names as the menu has
// them, and the language on show.

// The examples as the menu names them, in both languages.
export const EXAMPLES = [...document.querySelectorAll('#example-menu option')].filter((o) => o.value).map((o) => {
  const named = (lang) => document.querySelector(`.menu-names [data-example="${o.value}"][lang="${lang}"]`).textContent;
  return { name: o.value, ru: named('ru'), en: named('en') };
});

const TEXTS = {
  running: { ru: 'Выполняется: ', en: 'Running: ' },
  ended: { ru: 'завершено, код выхода ', en: 'ended, exit status ' },
  chosenFile: { ru: 'файл ', en: 'file ' },
  answer: { ru: 'Ответ: ', en: 'Answer: ' },
  pause: { ru: 'Пауза: ENTER или касание экрана продолжает.', en: 'Pause: ENTER or a tap on the screen goes on.' },
  unknownExample: {
    ru: (name, names) => `Примера «${name}» нет. Примеры: ${names}.`,
    en: (name, names) => `There is no example “${name}”. The examples are: ${names}.`,
  },
  takenOfMany: {
    ru: (count, name) => `Перетащено файлов: ${count}; ни один не называется VARNFLD, выполняется «${name}».`,
    en: (count, name) => `${count} files were dropped; none is named VARNFLD, so “${name}” runs.`,
  },
  noFieldInFolder: {
    ru: (names) => `В папке ${names} нет файла VARNFLD.`,
    en: (names) => `The folder ${names} holds no VARNFLD.`,
  },
  nothingDropped: { ru: 'Перетащенное не содержит файла.', en: 'What was dropped holds no file.' },
  folderUnreadable: {
    ru: (names) => `Браузер не дал прочитать папку ${names}: перетащите сам файл VARNFLD.`,
    en: (names) => `The browser did not let the page read the folder ${names}: drop its VARNFLD itself.`,
  },
  unreadable: {
    ru: (name, why) => `Браузер не смог прочитать файл «${name}» (${why}).`,
    en: (name, why) => `The browser could not read the file “${name}” (${why}).`,
  },
  sliced: {
    ru: (name, size) => `Страница читает только первый 1 МиБ файла, а в «${name}» ${size} байт.`,
    en: (name, size) => `The page reads only the first 1 MiB of a file, and “${name}” has ${size} bytes.`,
  },
  fullScreenRefused: { ru: 'Браузер не перешёл в полноэкранный режим.', en: 'The browser did not go full screen.' },
  plot: {
    ru: (ends, levels) => `График температурного поля. Температуры по краям шкалы: ${ends}. `
      + `Изотермы (${levels.length}): ${levels.join('; ')}.`,
    en: (ends, levels) => `Plot of the temperature field. Temperatures at the ends of the scale: ${ends}. `
      + `Isotherms (${levels.length}): ${levels.join('; ')}.`,
  },
  and: { ru: ' и ', en: ' and ' },
  // The 16 colours of the screen, by index, for the isotherms' names.
  colours: {
    ru: ['чёрная', 'синяя', 'зелёная', 'бирюзовая', 'красная', 'пурпурная', 'коричневая', 'светло-серая',
      'тёмно-серая', 'голубая', 'светло-зелёная', 'светло-бирюзовая', 'светло-красная', 'светло-пурпурная',
      'жёлтая', 'белая'],
    en: ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light grey', 'dark grey', 'light blue',
      'light green', 'light cyan', 'light red', 'light magenta', 'yellow', 'white'],
  },
};

const LANGUAGE_KEY = 'varnplot-language';  // read in the page's head

// Chosen in the page's head, before anything was shown.
let language = document.documentElement.lang === 'ru' ? 'ru' : 'en';
const shown = [];

export const currentLanguage = () => language;

// A text of the script in the language on show; a module with texts of its
// own passes its table.
export function text(key, table = TEXTS) { return table[key][language]; }

// What writes a text of the script again when the language changes, in
// the order they were given.
export function onLanguage(show) { shown.push(show); }

export function applyLanguage() {
  document.documentElement.lang = language;
  for (const show of shown) show(language);
}

export function switchLanguage() {
  language = language === 'ru' ? 'en' : 'ru';
  try { localStorage.setItem(LANGUAGE_KEY, language); } catch { /* kept for this page only */ }
  applyLanguage();
}
