-- The class tables, one schema for every class of the database: each row carries its class and
-- row-level security keeps each login to its own rows, so one set of tables, indexes and
-- policies serves every class and a school's figures need no union over schemas.

-- Every pupil's login is a member of slb_pupils, every class's teacher role of slb_teachers:
-- the tables are granted to these two once, the policies below narrow them to a pupil's own rows
-- and a teacher's own classes.
-- Roles belong to the whole server: another database's init may make them at the same moment.
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'slb_pupils') THEN
    BEGIN
      CREATE ROLE slb_pupils NOLOGIN;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
    END;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'slb_teachers') THEN
    BEGIN
      CREATE ROLE slb_teachers NOLOGIN;
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
    END;
  END IF;
END
$$;

GRANT USAGE ON SCHEMA suanlingbao TO slb_pupils, slb_teachers;

CREATE TABLE suanlingbao.classes (
  name text PRIMARY KEY,
  -- the group role its teachers are granted, slb_teacher_<name>
  teacher_role name NOT NULL UNIQUE,
  created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE suanlingbao.pupils (
  login name PRIMARY KEY,  -- the pupil's own login role, slb_pupil_<class>_<n>
  class text NOT NULL REFERENCES suanlingbao.classes (name),
  display_name text NOT NULL,
  added_at timestamptz NOT NULL DEFAULT now(),
  removed_at timestamptz  -- the login is gone; the papers stay
);
CREATE INDEX pupils_by_class ON suanlingbao.pupils (class);
-- one pupil of a shown name on a class at a time, so remove-pupil NAME names one
CREATE UNIQUE INDEX pupils_one_name ON suanlingbao.pupils (class, display_name)
  WHERE removed_at IS NULL;

CREATE TABLE suanlingbao.papers (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  class text NOT NULL REFERENCES suanlingbao.classes (name),
  pupil name NOT NULL REFERENCES suanlingbao.pupils (login),
  -- made on the child's machine (a UUID): a paper sent twice is kept once
  paper_uid text NOT NULL CHECK (length(paper_uid) BETWEEN 1 AND 64),
  date_line text NOT NULL,           -- as in the child's 题目.txt
  drawn_at timestamptz NOT NULL,     -- 出题
  handed_in_at timestamptz NOT NULL, -- 交卷
  question_count integer NOT NULL,
  step_count integer NOT NULL,
  add_enabled boolean NOT NULL,
  sub_enabled boolean NOT NULL,
  mul_enabled boolean NOT NULL,
  div_enabled boolean NOT NULL,
  add_limit text NOT NULL,
  sub_limit text NOT NULL,
  mul_limit text NOT NULL,
  div_limit text NOT NULL,
  allow_negative boolean NOT NULL,
  mode smallint NOT NULL,            -- 0 ordinary, 1 review, 2 daily
  score text NOT NULL,               -- as the window showed it, e.g. "93.33"
  minutes integer NOT NULL,
  seconds integer NOT NULL,
  received_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (pupil, paper_uid),
  UNIQUE (id, class, pupil)          -- the answers' reference, so an answer's owner is its paper's
);
-- the class book: per pupil over time, per class per day
CREATE INDEX papers_by_pupil ON suanlingbao.papers (pupil, handed_in_at);
CREATE INDEX papers_by_class_day ON suanlingbao.papers (class, handed_in_at);

CREATE TABLE suanlingbao.answers (
  paper_id bigint NOT NULL,
  class text NOT NULL,
  pupil name NOT NULL,
  position integer NOT NULL CHECK (position BETWEEN 1 AND 1000),
  question text NOT NULL,   -- as shown, e.g. "7×8＝"
  -- the question's form (question_form.h): 0 求得数, 1 填空, 2 比大小, 3 有余数的除法, 4 括号
  form smallint NOT NULL DEFAULT 0,
  answer text NOT NULL,     -- the right answer text
  typed text NOT NULL,      -- exactly as typed; empty when left empty
  right_answer boolean NOT NULL,
  first_key_ms bigint,
  last_key_ms bigint,
  PRIMARY KEY (paper_id, position),
  FOREIGN KEY (paper_id, class, pupil) REFERENCES suanlingbao.papers (id, class, pupil)
);
-- the class book: per fact across the class, per pupil's facts
CREATE INDEX answers_by_class_fact ON suanlingbao.answers (class, question);
CREATE INDEX answers_by_pupil_fact ON suanlingbao.answers (pupil, question);

-- Pupils insert their own papers and read their own rows; nobody updates or deletes through
-- these grants. Teachers read.
GRANT SELECT ON suanlingbao.pupils TO slb_pupils;
GRANT SELECT, INSERT ON suanlingbao.papers, suanlingbao.answers TO slb_pupils;
GRANT SELECT ON suanlingbao.classes, suanlingbao.pupils, suanlingbao.papers, suanlingbao.answers
  TO slb_teachers;

ALTER TABLE suanlingbao.classes ENABLE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.classes FORCE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.pupils ENABLE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.pupils FORCE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.papers ENABLE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.papers FORCE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.answers ENABLE ROW LEVEL SECURITY;
ALTER TABLE suanlingbao.answers FORCE ROW LEVEL SECURITY;

-- The administrator that made the tables keeps every row (FORCE would shut out an owner that is
-- not a superuser).
CREATE POLICY owner_all ON suanlingbao.classes TO CURRENT_USER USING (true) WITH CHECK (true);
CREATE POLICY owner_all ON suanlingbao.pupils TO CURRENT_USER USING (true) WITH CHECK (true);
CREATE POLICY owner_all ON suanlingbao.papers TO CURRENT_USER USING (true) WITH CHECK (true);
CREATE POLICY owner_all ON suanlingbao.answers TO CURRENT_USER USING (true) WITH CHECK (true);

-- A pupil: its own row, its own papers and answers, and inserts only as itself into its own
-- class while its login is on the class.
CREATE POLICY pupil_own ON suanlingbao.pupils FOR SELECT TO slb_pupils
  USING (login = current_user);
CREATE POLICY pupil_read ON suanlingbao.papers FOR SELECT TO slb_pupils
  USING (pupil = current_user);
CREATE POLICY pupil_insert ON suanlingbao.papers FOR INSERT TO slb_pupils
  WITH CHECK (pupil = current_user AND class = (
    SELECT p.class FROM suanlingbao.pupils p
    WHERE p.login = current_user AND p.removed_at IS NULL));
CREATE POLICY pupil_read ON suanlingbao.answers FOR SELECT TO slb_pupils
  USING (pupil = current_user);
CREATE POLICY pupil_insert ON suanlingbao.answers FOR INSERT TO slb_pupils
  WITH CHECK (pupil = current_user);

-- A teacher: the rows of the classes whose teacher role it holds. The class list is a subquery
-- the planner runs once per statement, not a role check per row.
CREATE POLICY teacher_read ON suanlingbao.classes FOR SELECT TO slb_teachers
  USING (pg_has_role(current_user, teacher_role, 'MEMBER'));
CREATE POLICY teacher_read ON suanlingbao.pupils FOR SELECT TO slb_teachers
  USING (class IN (SELECT c.name FROM suanlingbao.classes c));
CREATE POLICY teacher_read ON suanlingbao.papers FOR SELECT TO slb_teachers
  USING (class IN (SELECT c.name FROM suanlingbao.classes c));
CREATE POLICY teacher_read ON suanlingbao.answers FOR SELECT TO slb_teachers
  USING (class IN (SELECT c.name FROM suanlingbao.classes c));
