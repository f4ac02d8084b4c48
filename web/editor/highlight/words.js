// Word sets of the generic tokenizer: keywords, types and
// constants per language id, each a set of words as the language writes them
// (sql and dockerfile in upper case). `lexicalSpecFor` upper-cases the sets of
// sql, batch and dockerfile for their case-insensitive lookup. A word in more
// than one set of a language counts for the first of keywords, types,
// constants.

const words = (text) => Object.freeze(new Set(text.trim().split(/\s+/)));

// A table of word sets by language, each set made from its text the first
// time it is read: a start colours one or two languages, not sixty.
function table(texts) {
  const made = new Map();
  const entries = Object.entries(texts).map(([lang, text]) => [lang, { enumerable: true, get: () => made.get(lang) ?? made.set(lang, words(text)).get(lang) }]);
  return Object.freeze(Object.defineProperties({}, Object.fromEntries(entries)));
}

const JS_KEYWORDS = `
  async await break case catch class const continue debugger default delete do
  else export extends finally for from function get if import in instanceof let
  new of return set static super switch this throw try typeof var void while
  with yield`;

const C_KEYWORDS = `
  auto break case const continue default do else enum extern for goto if inline
  register restrict return sizeof static struct switch typedef union volatile
  while`;

/** @type {Readonly<Record<string, ReadonlySet<string>>>} */
export const KEYWORDS = table({
  rust: `
    as async await break const continue crate dyn else enum extern fn for if impl
    in let loop match mod move mut pub ref return self static struct super trait
    type union unsafe use where while yield macro_rules`,
  javascript: JS_KEYWORDS,
  typescript: `${JS_KEYWORDS}
    abstract as asserts declare enum implements infer interface is keyof module
    namespace override private protected public readonly satisfies type unique
    accessor`,
  python: `
    and as assert async await break class continue def del elif else except
    finally for from global if import in is lambda nonlocal not or pass raise
    return try while with yield match case`,
  c: `${C_KEYWORDS}
    _Alignas _Alignof _Atomic _Generic _Noreturn _Static_assert _Thread_local`,
  cpp: `${C_KEYWORDS}
    alignas alignof asm catch class concept consteval constexpr constinit
    const_cast co_await co_return co_yield decltype delete dynamic_cast explicit
    export final friend mutable namespace new noexcept operator override private
    protected public reinterpret_cast requires static_assert static_cast template
    this thread_local throw try typeid typename using virtual`,
  csharp: `
    abstract as base break case catch class const continue default
    delegate do else enum event explicit extern finally fixed for foreach goto if
    implicit in interface internal is lock namespace new operator out override
    params private protected public readonly record ref return sealed sizeof
    stackalloc static struct switch this throw try typeof unsafe using
    var virtual volatile while async await yield when where value get set init`,
  java: `
    abstract assert break case catch class const continue default do else enum
    extends final finally for goto if implements import instanceof interface
    native new package permits private protected public record return sealed
    static strictfp super switch synchronized this throw throws transient try var
    volatile while yield`,
  kotlin: `
    as break class continue do else for fun if in interface is object package
    return super this throw try typealias typeof val var when while by catch
    constructor finally get import init set where abstract annotation companion
    const crossinline data enum external final infix inline inner internal
    lateinit noinline open operator out override private protected public reified
    sealed suspend tailrec vararg`,
  go: `
    break case chan const continue default defer else fallthrough for func go
    goto if import interface map package range return select struct switch type
    var`,
  php: `
    abstract and array as break callable case catch class clone const continue
    declare default do echo else elseif empty enddeclare endfor endforeach endif
    endswitch endwhile enum extends final finally fn for foreach function global
    goto if implements include include_once instanceof insteadof interface isset
    list match namespace new or print private protected public readonly require
    require_once return static switch throw trait try unset use var while xor
    yield`,
  ruby: `
    BEGIN END alias and begin break case class def do else elsif end ensure for
    if in module next not or redo rescue retry return self super then undef
    unless until when while yield require require_relative include extend
    attr_accessor attr_reader attr_writer lambda proc raise puts print gets
    private protected public loop`,
  swift: `
    associatedtype class deinit enum extension fileprivate func import init inout
    internal let open operator private protocol public rethrows static struct
    subscript typealias var break case continue default defer do else
    fallthrough for guard if in repeat return switch where while as catch is
    throw throws try async await some any self super convenience final lazy
    mutating override required weak`,
  sql: `
    ADD ALL ALTER AND ANY AS ASC AUTO_INCREMENT BEGIN BETWEEN BY CASCADE CASE
    CAST CHECK COLLATE COLUMN COMMENT COMMIT CONSTRAINT CREATE CROSS CURSOR
    DATABASE DECLARE DEFAULT DELETE DESC DISTINCT DO DROP EACH ELSE ELSIF END
    ESCAPE EXCEPT EXEC EXECUTE EXISTS EXPLAIN FETCH FOR FOREIGN FROM FULL
    FUNCTION GRANT GROUP HAVING IF IGNORE ILIKE IN INDEX INNER INSERT INTERSECT
    INTO IS JOIN KEY LANGUAGE LEFT LIKE LIMIT LOOP MERGE NATURAL NOT NOWAIT
    OFFSET ON OR ORDER OUTER OVER PARTITION PRIMARY PROCEDURE RAISE RECURSIVE
    REFERENCES RENAME REPLACE RESTRICT RETURN RETURNING RETURNS REVOKE RIGHT
    ROLLBACK ROW ROWS SAVEPOINT SCHEMA SELECT SEQUENCE SET SHOW SOME TABLE
    TEMPORARY THEN TO TOP TRANSACTION TRIGGER TRUNCATE UNION UNIQUE UPDATE USE
    USING VALUES VIEW WHEN WHERE WHILE WINDOW WITH WITHOUT AVG COUNT MAX MIN SUM
    COALESCE NULLIF ASSERTION ANALYZE VACUUM PRAGMA REINDEX ATTACH DETACH
    CONFLICT ABORT FAIL INSTEAD AFTER BEFORE DEFERRABLE DEFERRED IMMEDIATE
    INITIALLY LATERAL MATERIALIZED GLOBAL LOCAL`,
  shell: `
    if then else elif fi case esac for while until do done in function select
    time coproc return break continue echo eval exec exit export local printf
    read readonly set shift source trap unset declare typeset alias unalias cd
    let test wait`,
  powershell: `
    begin break catch class continue data define do dynamicparam else elseif end
    enum exit filter finally for foreach from function hidden if in param
    process return static switch throw trap try until using var while workflow
    parallel sequence inlinescript configuration`,
  lua: `
    and break do else elseif end false for function goto if in local nil not or
    repeat return then true until while`,
  dart: `
    abstract as assert async await base break case catch class const continue
    covariant default deferred do else enum export extends extension external
    factory final finally for get hide if implements import in interface is late
    library mixin new on operator part required rethrow return sealed set show
    static super switch sync this throw try typedef var when while with yield`,
  batch: `
    echo set setlocal endlocal if else not exist defined errorlevel for in do
    goto call exit shift pause cls rem cd chdir pushd popd md mkdir rd rmdir del
    erase copy xcopy move ren rename type start title choice equ neq lss leq gtr
    geq nul con off on`,
  dockerfile: `
    FROM RUN CMD LABEL MAINTAINER EXPOSE ENV ADD COPY ENTRYPOINT VOLUME USER
    WORKDIR ARG ONBUILD STOPSIGNAL HEALTHCHECK SHELL AS`,
  makefile: `
    ifeq ifneq ifdef ifndef else endif define endef include override export
    unexport vpath private wildcard foreach call shell eval filter patsubst subst
    strip findstring sort word words firstword lastword origin flavor error
    warning info dir notdir suffix basename addsuffix addprefix join realpath
    abspath value`,
});

/** @type {Readonly<Record<string, ReadonlySet<string>>>} */
export const TYPES = table({
  rust: `
    i8 i16 i32 i64 i128 isize u8 u16 u32 u64 u128 usize f32 f64 bool char str
    String Vec Option Result Box Rc Arc Cell RefCell HashMap HashSet BTreeMap
    BTreeSet VecDeque Path PathBuf Mutex RwLock Cow Self`,
  javascript: `
    Array ArrayBuffer BigInt Boolean DataView Date Error EvalError Float32Array
    Float64Array Function Int8Array Int16Array Int32Array Intl JSON Map Math
    Number Object Promise Proxy RangeError ReferenceError Reflect RegExp Set
    String Symbol SyntaxError TypeError Uint8Array Uint16Array Uint32Array
    WeakMap WeakRef WeakSet`,
  typescript: `
    any unknown never void string number boolean bigint symbol object Record
    Partial Required Readonly Pick Omit Exclude Extract NonNullable ReturnType
    Parameters InstanceType Awaited ReadonlyArray Uppercase Lowercase Array
    Promise Map Set Date Error RegExp Function Object String Number Boolean
    Symbol`,
  python: `
    int float complex str bytes bytearray bool list tuple dict set frozenset
    object type range memoryview None Exception BaseException ValueError
    TypeError KeyError IndexError`,
  c: `
    void char short int long float double signed unsigned _Bool _Complex bool
    size_t ssize_t ptrdiff_t intptr_t uintptr_t int8_t int16_t int32_t int64_t
    uint8_t uint16_t uint32_t uint64_t wchar_t off_t time_t va_list FILE`,
  cpp: `
    void char char8_t char16_t char32_t wchar_t short int long float double
    signed unsigned bool auto size_t ptrdiff_t int8_t int16_t int32_t int64_t
    uint8_t uint16_t uint32_t uint64_t string vector map set unordered_map
    unordered_set array optional variant unique_ptr shared_ptr weak_ptr pair
    tuple string_view`,
  csharp: `
    bool byte sbyte char decimal double float int uint long ulong short ushort
    object string void dynamic nint nuint String Object List Dictionary Task
    IEnumerable Exception`,
  java: `
    boolean byte char short int long float double void String Object Integer
    Long Double Float Boolean Character Byte Short List Map Set ArrayList HashMap
    Exception`,
  kotlin: `
    Any Unit Nothing Int Long Short Byte Double Float Boolean Char String Array
    List MutableList Map MutableMap Set MutableSet Sequence`,
  go: `
    bool byte complex64 complex128 error float32 float64 int int8 int16 int32
    int64 rune string uint uint8 uint16 uint32 uint64 uintptr any`,
  php: `
    int float string bool array object iterable mixed void never self parent
    callable`,
  ruby: `
    String Integer Float Array Hash Symbol Proc Object Class Module NilClass
    TrueClass FalseClass Range Regexp Struct Exception StandardError IO File Time
    Comparable Enumerable Kernel`,
  swift: `
    Int Int8 Int16 Int32 Int64 UInt UInt8 UInt16 UInt32 UInt64 Float Double Bool
    String Character Array Dictionary Set Optional Any AnyObject Void Error
    Result Never Data Date URL Self`,
  dart: `
    int double num String bool List Map Set Iterable Future Stream Object
    dynamic void Never Null Function Duration DateTime Record Symbol Type`,
  lua: `
    string table number boolean userdata thread coroutine math io os utf8 debug
    package`,
  sql: `
    INT INTEGER SMALLINT BIGINT TINYINT MEDIUMINT DECIMAL NUMERIC FLOAT REAL
    DOUBLE CHAR VARCHAR NCHAR NVARCHAR CHARACTER VARYING TEXT CLOB BLOB BOOLEAN
    BOOL DATE TIME TIMESTAMP TIMESTAMPTZ DATETIME INTERVAL YEAR SERIAL BIGSERIAL
    UUID JSON JSONB XML BINARY VARBINARY BYTEA MONEY BIT ENUM ARRAY`,
});

/** @type {Readonly<Record<string, ReadonlySet<string>>>} */
export const CONSTANTS = table({
  rust: 'true false None Some Ok Err',
  javascript: 'true false null undefined NaN Infinity',
  typescript: 'true false null undefined NaN Infinity',
  python: 'True False None Ellipsis NotImplemented __debug__',
  c: 'NULL true false EOF',
  cpp: 'true false nullptr NULL',
  csharp: 'true false null',
  java: 'true false null',
  kotlin: 'true false null',
  go: 'true false nil iota',
  php: 'true false null TRUE FALSE NULL PHP_EOL PHP_VERSION __FILE__ __DIR__ __LINE__',
  ruby: 'true false nil __FILE__ __LINE__ __ENCODING__',
  swift: 'true false nil',
  lua: 'true false nil _G _VERSION _ENV',
  dart: 'true false null',
  shell: 'true false',
  sql: 'NULL TRUE FALSE CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP UNKNOWN',
});
